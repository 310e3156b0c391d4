/*
 * Creates a uniquely named folder under the system temporary directory and points HOME at it, and
 * the destructor deletes that folder with all its contents.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace veltraxon::test
{
class TemporaryHome
{
public:
    TemporaryHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "veltraxon-home-XXXXXX").string();
        // mkdtemp rewrites the X's in the buffer itself, so pattern then names the created folder.
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();

        path = pattern;
        setenv ("HOME", path.c_str(), 1);
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    const std::filesystem::path& getPath() const noexcept { return path; }

private:
    std::filesystem::path path;
};
} // namespace veltraxon::test
