// Mapping a file: its bytes as they are on disk, read where they lie and
// kept mapped as long as any view of them; what cannot be mapped is named.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/crt/FileBytes.h"

namespace {

namespace fs = std::filesystem;

// Keyed by process id so that concurrent test processes never share files. `create_directories`
// also succeeds when the folder already exists.
fs::path MappedFileFolder()
{
    const fs::path folder = fs::temp_directory_path() / ("orvanta-mapped-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

fs::path WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    // Binary mode writes the bytes unchanged. An empty vector leaves a zero-byte file, and
    // returning the path lets the call feed MapFileBytes directly.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(MapFileBytes, GivesTheFileAsItIsAndViewsOutliveTheFirstHolder)
{
    const fs::path folder = MappedFileFolder();
    std::vector<std::uint8_t> bytes(10000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7);
    std::string error;
    auto mapped = crt::MapFileBytes(WriteFile(folder / "some.bin", bytes), error);
    ASSERT_TRUE(mapped) << error;
    EXPECT_EQ(*mapped, crt::SharedBytes::Own(bytes));
    const crt::SharedBytes tail = mapped->Slice(9000, 1000);
    // Dropping the first holder before comparing shows that the slice alone keeps the mapping
    // alive.
    mapped.reset();
    EXPECT_EQ(tail, crt::SharedBytes::Own({bytes.begin() + 9000, bytes.end()}));

    // A zero-byte file must map successfully as an empty view, not report an error.
    const auto empty = crt::MapFileBytes(WriteFile(folder / "empty.bin", {}), error);
    ASSERT_TRUE(empty) << error;
    EXPECT_TRUE(empty->IsEmpty());
    fs::remove_all(folder);
}

TEST(MapFileBytes, WhatCannotBeMappedIsNamed)
{
    const fs::path folder = MappedFileFolder();
    // Both a missing file and a directory must fail, with the path in the message.
    for (const fs::path& path : {folder / "missing.bin", folder}) {
        SCOPED_TRACE(path.string());
        std::string error;
        EXPECT_FALSE(crt::MapFileBytes(path, error));
        EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    }
    fs::remove_all(folder);
}

} // namespace
