/*
 * Gives a file's bytes in one of two ways. ReadFileBytes copies the file into a vector after
 * checking its size against the caller's limit. MapFileBytes maps it read-only. The mapping
 * belongs to a shared FileMapping, which SharedBytes holds and which unmaps it when the last
 * holder goes. An RAII wrapper closes the descriptor on every return path.
 */
#include "platform/crt/FileBytes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace crt {

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                                       std::string& error)
{
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(path, sizeError);
    // The size is checked before the vector is allocated, so an oversized file costs no memory.
    if (sizeError || size > maxBytes) {
        error = sizeError ? "cannot read " + path.string() : path.string() + " is too large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // If the file shrank after its size was taken, the read comes up short, sets failbit and is
    // reported as unreadable.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    return bytes;
}

namespace {

// One read-only mapping, unmapped with its last holder.
class FileMapping {
public:
    FileMapping(void* address, std::size_t size) : m_address(address), m_size(size) {}
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    // m_size is never 0 here, because empty files return before mmap.
    ~FileMapping() { ::munmap(m_address, m_size); }

    std::span<const std::uint8_t> Bytes() const { return {static_cast<const std::uint8_t*>(m_address), m_size}; }

private:
    void* m_address;
    std::size_t m_size;
};

// Closes a file descriptor when it goes out of scope.
class OpenFileDescriptor {
public:
    explicit OpenFileDescriptor(int fd) : m_fd(fd) {}
    OpenFileDescriptor(const OpenFileDescriptor&) = delete;
    OpenFileDescriptor& operator=(const OpenFileDescriptor&) = delete;
    ~OpenFileDescriptor()
    {
        // A failed open gives -1, which is not closed.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<SharedBytes> MapFileBytes(const std::filesystem::path& path, std::string& error)
{
    // O_CLOEXEC keeps the descriptor out of child processes.
    const OpenFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // Open, fstat and non-regular files such as directories all give the same "cannot open"
    // message.
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "cannot open " + path.string();
        return std::nullopt;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    // mmap refuses a length of 0, so an empty file gets empty bytes without a mapping.
    if (size == 0)
        return SharedBytes();
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0);
    if (address == MAP_FAILED) {
        error = "cannot map " + path.string();
        return std::nullopt;
    }
    // The mapping stays valid after the descriptor is closed at return.
    auto mapping = std::make_shared<const FileMapping>(address, size);
    const auto bytes = mapping->Bytes();
    return SharedBytes::HeldBy(std::move(mapping), bytes);
}

} // namespace crt
