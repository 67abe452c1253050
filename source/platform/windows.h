// The umbrella header of the window layer: the types, the constants and every
// Windows-style call the program makes, with the layer's own additions.
#pragma once

#include "platform/types.h"
#include "platform/constants.h"
#include "platform/user/user.h"
#include "platform/user/gdi.h"
#include "platform/user/dialogs.h"
#include "platform/user/controls.h"
#include "platform/user/menus.h"
#include "platform/kernel/kernel.h"
#include "platform/user/program.h"
#include "platform/kernel/files.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/lzexpand.h"
#include "platform/user/ctl3d.h"
#include "platform/user/commdlg.h"
