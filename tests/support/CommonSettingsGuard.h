#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

namespace veltraxon::test
{
/** Keeps the editor's machine-wide settings file safe around a test.

    Every editor reads and rewrites the common settings file, which the framework keeps outside
    HOME (on Linux at /var/.Veltraxon/Veltraxon.settings) and so shares between all test processes.
    A guard waits until no other test process holds one, records the file and its folder, and puts
    both back as they were when it goes (removing them when they did not exist). Guards nest within
    one process: only the outermost one locks and restores.
*/
class CommonSettingsGuard
{
public:
    CommonSettingsGuard()
    {
        const std::lock_guard<std::mutex> scope (mutex());

        if (depth()++ > 0)
            return;

        const auto lockPath = (std::filesystem::temp_directory_path() / "veltraxon-common-settings.lock").string();
        lockFile() = ::open (lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

        if (lockFile() >= 0)
            while (::flock (lockFile(), LOCK_EX) != 0 && errno == EINTR) {}

        folderExisted() = commonFolder().isDirectory();
        fileExisted() = commonFile().existsAsFile();
        savedContent().reset();

        if (fileExisted())
            commonFile().loadFileAsData (savedContent());
    }

    ~CommonSettingsGuard()
    {
        const std::lock_guard<std::mutex> scope (mutex());

        if (--depth() > 0)
            return;

        // A test may have made the file unwritable, or put a folder where it belongs.
        setImmutable (commonFile(), false);

        if (commonFile().isDirectory())
            commonFile().deleteRecursively();

        if (fileExisted())
            commonFile().replaceWithData (savedContent().getData(), savedContent().getSize());
        else
            commonFile().deleteFile();

        if (! folderExisted())
            commonFolder().deleteRecursively();

        if (lockFile() >= 0)
        {
            ::flock (lockFile(), LOCK_UN);
            ::close (lockFile());
            lockFile() = -1;
        }
    }

    /** The options the editor stores its size with. */
    static juce::PropertiesFile::Options options (bool commonToAllUsers)
    {
        juce::PropertiesFile::Options result;
        result.applicationName = "Veltraxon";
        result.filenameSuffix = "settings";
        result.osxLibrarySubFolder = "Application Support";
        result.commonToAllUsers = commonToAllUsers;
        return result;
    }

    /** The settings file shared by all users of the machine. */
    static juce::File commonFile() { return options (true).getDefaultFile(); }
    static juce::File commonFolder() { return commonFile().getParentDirectory(); }

    /** The current user's settings file (under the test's own HOME). */
    static juce::File userFile() { return options (false).getDefaultFile(); }

    /** Marks a file unchangeable even for root (the immutable flag), or clears the mark; false when the system refuses. */
    static bool setImmutable (const juce::File& file, bool immutable)
    {
        const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return false;

        // As <linux/fs.h> defines them; that header's other names clash when it is included everywhere.
        constexpr unsigned long getFlags = _IOR ('f', 1, long), setFlags = _IOW ('f', 2, long);
        constexpr int immutableFlag = 0x10;

        int flags = 0;
        auto ok = ::ioctl (fd, getFlags, &flags) == 0;

        if (ok)
        {
            flags = immutable ? (flags | immutableFlag) : (flags & ~immutableFlag);
            ok = ::ioctl (fd, setFlags, &flags) == 0;
        }

        ::close (fd);
        return ok;
    }

    /** Removes both settings files, as on a machine where the editor never opened. */
    static void removeSettingsFiles()
    {
        if (commonFile().isDirectory())
            commonFile().deleteRecursively();

        commonFile().deleteFile();
        userFile().deleteFile();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }

    static int& depth()
    {
        static int value = 0;
        return value;
    }

    static int& lockFile()
    {
        static int value = -1;
        return value;
    }

    static bool& folderExisted()
    {
        static bool value = false;
        return value;
    }

    static bool& fileExisted()
    {
        static bool value = false;
        return value;
    }

    static juce::MemoryBlock& savedContent()
    {
        static juce::MemoryBlock value;
        return value;
    }

    JUCE_DECLARE_NON_COPYABLE (CommonSettingsGuard)
};
} // namespace veltraxon::test
