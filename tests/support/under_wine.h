// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Whether this Windows program runs under Wine, whose ntdll names its
// version; some system programs there behave otherwise than Windows' own.
#include <windows.h>

inline bool running_under_wine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
