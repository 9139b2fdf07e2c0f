#pragma once
// Credential store on the Windows Credential Manager: generic credentials of the current
// user, the secret stored as its UTF-8 bytes.

#include <memory>

#include "platform/credential_store.h"

namespace korvane::platform::windows {

std::unique_ptr<CredentialStore> make_windows_credential_store();

}  // namespace korvane::platform::windows
