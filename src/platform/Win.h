#pragma once
// The one way the project includes <windows.h>: lean, without the min/max macros, strict handles,
// targeting Windows 7 and later.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef STRICT
#define STRICT
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef WINVER
#define WINVER 0x0601
#endif
#include <windows.h>

static_assert(sizeof(wchar_t) == 2, "Text is UTF-16: wchar_t must be two bytes");
