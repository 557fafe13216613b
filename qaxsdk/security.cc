// Grants the Everyone group full access to registry keys, folders and files.
#include "QAXSDKWin.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

// Adds an "Everyone: full control" entry to the object's access list, keeping
// the entries it has; inherit makes it apply to what the object contains.
DWORD GrantEveryoneFullAccess(HANDLE object, SE_OBJECT_TYPE type, bool inherit)
{
    // GetSecurityInfo points oldDacl into descriptor, so descriptor is freed only after
    // SetEntriesInAclW has copied the old entries.
    PACL oldDacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD result = ::GetSecurityInfo(object, type, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                     &oldDacl, nullptr, &descriptor);
    if (result != ERROR_SUCCESS)
        return result;

    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    // The world authority with the single sub-authority SECURITY_WORLD_RID is the Everyone group
    // (S-1-1-0).
    if (!::AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) {
        result = ::GetLastError();
        ::LocalFree(descriptor);
        return result;
    }

    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = GRANT_ACCESS;
    // Folders and registry keys pass inherit, so the entry flows to sub-folders, files and
    // sub-keys; a single file gets no inheritance flags.
    access.grfInheritance = inherit ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);

    PACL newDacl = nullptr;
    // SetEntriesInAclW builds a new list from the old one plus the grant. The call allocates that
    // list, and it is freed with LocalFree.
    result = ::SetEntriesInAclW(1, &access, oldDacl, &newDacl);
    if (result == ERROR_SUCCESS) {
        result = ::SetSecurityInfo(object, type, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                   newDacl, nullptr);
        ::LocalFree(newDacl);
    }
    ::FreeSid(everyone);
    ::LocalFree(descriptor);
    // Returns a Win32 error code, ERROR_SUCCESS (0) on success.
    return result;
}

int GrantOnPath(const wchar_t* path, bool folder)
{
    if (path == nullptr || *path == L'\0')
        return ERROR_INVALID_PARAMETER;
    // Opening a folder handle needs FILE_FLAG_BACKUP_SEMANTICS. READ_CONTROL and WRITE_DAC are
    // just the rights needed to read the access list and replace it.
    DWORD flags = folder ? FILE_FLAG_BACKUP_SEMANTICS : 0;
    HANDLE handle = ::CreateFileW(path, READ_CONTROL | WRITE_DAC,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return static_cast<int>(::GetLastError());
    DWORD result = GrantEveryoneFullAccess(handle, SE_FILE_OBJECT, folder);
    ::CloseHandle(handle);
    return static_cast<int>(result);
}

} // namespace

QAXAPI EnableRegistryKeySecurity(HKEY root, const wchar_t* keyPath)
{
    if (keyPath == nullptr)
        return ERROR_INVALID_PARAMETER;
    HKEY key = nullptr;
    // The key is opened with only the rights to read and write its access list; root may be a
    // predefined key such as HKEY_LOCAL_MACHINE.
    LONG result = ::RegOpenKeyExW(root, keyPath, 0, READ_CONTROL | WRITE_DAC, &key);
    if (result != ERROR_SUCCESS)
        return static_cast<int>(result);
    DWORD granted = GrantEveryoneFullAccess(key, SE_REGISTRY_KEY, true);
    ::RegCloseKey(key);
    return static_cast<int>(granted);
}

QAXAPI EnableDirectorySecurity(const wchar_t* folderPath)
{
    return GrantOnPath(folderPath, true);
}

QAXAPI SetFileEveryoneAllowedAccess(const wchar_t* filePath)
{
    return GrantOnPath(filePath, false);
}
