/*
 * Defines the state the program's windows share, initially zero or empty.
 */
#include "form/program_windows.h"

HWND mainWindow = 0;
HWND resultsWindow = 0;
uint16_t viewMode = 0;
char dialogFileName[DialogFileNameSize] = "";
