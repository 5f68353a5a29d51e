// The Windows interfaces that Lockstep calls, as one include.
#pragma once
#include "windef.h"
#include "unknwn.h"
#include "winbase.h"
#include "wingdi.h"
#include "winuser.h"
