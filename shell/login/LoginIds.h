// The web login's constants, named once: the messages the login worker
// posts to the login dialog, why a login failed, and the account service's
// paths. Window-free, so the login library (and the fuzz targets that link
// it) need no window system; the account dialogs get them through
// shell/account/AccountIds.h.
#pragma once

#include "platform/sys/WinTypes.h"

// The login's messages, posted to the login dialog by the login worker.
// wParam why (kLoginRejected, kLoginUnreachable) / lParam 0.
constexpr UINT WM_KIV_LOGIN_FAILED = 0x3300;
// wParam the reply's pclogged value (0 when it had none) / lParam 0.
constexpr UINT WM_KIV_LOGIN_OK = 0x3301;
// wParam 0 / lParam 0: the account has no phone number bound.
constexpr UINT WM_KIV_LOGIN_BIND_PHONE = 0x3302;

// Why a login failed (wParam of WM_KIV_LOGIN_FAILED).
constexpr WPARAM kLoginRejected = 0;     // the service refused the name or password, or answered nonsense
constexpr WPARAM kLoginUnreachable = 1;  // the service could not be reached, or answered with an error status

// The account service (hosts: kivdesk.ini [Servers]).
constexpr const char* kLoginPath = "/api/login.html?type=1&username=";
constexpr const char* kActiveIpPath = "/api/activeip?source=client&hash=";
// The client's fixed token in the active-IP query.
constexpr const char* kActiveIpToken = "5c1f0a9e7d3b8246e0f9c7a1b4d6e802";
constexpr const char* kRegisterPath = "/account/register";
constexpr const char* kUserModifyPath = "/post.html?ac=user_modify&username=";
constexpr const char* kPasswordChangePath = "/account.html?ac=password&username=";
