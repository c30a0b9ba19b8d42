#pragma once

#include "foundation/File.h"

#include <optional>
#include <string>
#include <sys/stat.h>

namespace tovik {

// A File over a POSIX file descriptor, plus the folder and file utilities of the
// system. Mode 1 opens for reading and writing, any other mode read-only; a file
// that does not exist is created empty first, in every mode. An object whose
// opening failed answers isValid() NO and fails every operation with a result.
// The object is used by one thread at a time; the static operations are safe
// from any thread.
class FileImpl : public File {
public:
    static constexpr int kModeReadWrite = 1;
    static constexpr int kInvalidPath = 9000;

    FileImpl(const std::string& path, int mode);
    ~FileImpl() override;
    FileImpl(const FileImpl&) = delete;
    FileImpl& operator=(const FileImpl&) = delete;

    bool isValid() const override { return fileHandle_ >= 0; }
    void close() override;
    bool seek(int64_t offset) override;
    int64_t fileLength() const override;
    bool setLength(int64_t length) override;
    int64_t read(std::vector<uint8_t>& buffer, int64_t offset, int64_t count) override;
    int64_t write(const std::vector<uint8_t>& buffer, int64_t offset, int64_t count) override;
    int64_t write(const std::vector<uint8_t>& buffer) override;
    void flush() override;
    bool sync() override;

    // The path, or nothing when opening failed.
    const std::optional<std::string>& fileName() const { return fileName_; }
    // The mode given at opening, 0 when opening failed.
    int mode() const { return mode_; }

    // Creates the folder with every missing parent.
    static void mkdirs(const std::string& path);
    // Removes a file or a folder with everything in it: 0, kInvalidPath for an
    // empty path, else the system's error code (also when nothing is there).
    static int deleteItem(const std::string& path);
    // Moves an item; NO when the move fails or an item exists at the new path.
    static bool renameFile(const std::string& oldPath, const std::string& newPath);
    // The size of a file; 0 when it cannot be read.
    static int64_t fileSize(const std::string& path);
    // "0.50 GB", "512.00 MB" or "1000.00 bytes".
    static std::string memoryFormatter(int64_t bytes);
    // The sum of the sizes of a folder's direct entries (a sub-folder counts its
    // own entry, not its contents); 0 for an empty path or an unreadable folder.
    static int64_t totalSizeUsedforPath(const std::string& path);

    // The size of the file system that holds the data folder, in total, free (what
    // the client may still fill) and used (total minus free), through
    // memoryFormatter() and in bytes; the ForPath forms for the file system that
    // holds the path. 0 bytes, after an error line, when it cannot be asked.
    static std::string totalDiskSpace();
    static std::string freeDiskSpace();
    static std::string usedDiskSpace();
    static int64_t totalDiskSpaceInBytes();
    static int64_t freeDiskSpaceInBytes();
    static int64_t usedDiskSpaceInBytes();
    static int64_t totalDiskSpaceInBytesForPath(const std::string& path);
    static int64_t freeDiskSpaceInBytesForPath(const std::string& path);
    static int64_t usedDiskSpaceInBytesForPath(const std::string& path);

private:
    void showAttributes(const struct stat* attributes) const;
    int writeAll(const uint8_t* bytes, size_t count);

    int fileHandle_ = -1;
    std::optional<std::string> fileName_;
    int mode_ = 0;
};

}  // namespace tovik
