// The umbrella header of the window layer: the types, the constants and every
// Windows-style call the program makes, with the layer's own additions.
#pragma once

#include "platform/types.h"
#include "platform/constants.h"
#include "platform/user.h"
#include "platform/gdi.h"
#include "platform/dialogs.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/kernel.h"
#include "platform/program.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/lzexpand.h"
#include "platform/ctl3d.h"
#include "platform/commdlg.h"
