/*
 * Loads its JSON object at construction and rewrites the whole file on each set, through the same
 * Detail helpers as Preferences, but asks for a file with owner-only access.
 */
#include "Platform/Storage/ProtectedStore.h"

#include "Platform/Storage/Preferences.h"

namespace Platform::Storage {

ProtectedStore::ProtectedStore(std::filesystem::path folder)
    : m_path(std::move(folder) / FileName)
    , m_values(Detail::ReadValuesFile(m_path))
{}

std::string ProtectedStore::GetString(std::string_view key) const { return Detail::TextAt(m_values, key); }

Status ProtectedStore::SetString(std::string_view key, std::string_view value)
{
    return Detail::Replace(m_values, m_path, key, std::string(value), Readers::OwnerOnly);
}

} // namespace Platform::Storage
