// Test images in a resource group of a fresh base folder, with a repository, for the sprite tests.
#pragma once

#include "tests/engine/resources/TestFiles.h"

#include "engine/platform/Globals.h"
#include "engine/resources/FileSystem.h"
#include "engine/resources/ResourceRepository.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace spritetest
{
// Cells of the test sheet "sheet.tga": four 16 x 16 cells in one row.
const uint32_t kCellColors[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u};
const uint32_t kBoxColor = 0xFF8000u;

// Uncompressed 32-bit TGA, rows from the top; pixel(x, y) gives 0xAARRGGBB.
inline void WriteTga(const std::string& path, int width, int height, const std::function<uint32_t(int, int)>& pixel)
{
    testfiles::Bytes bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.push_back(static_cast<unsigned char>(width));
    bytes.push_back(static_cast<unsigned char>(width >> 8));
    bytes.push_back(static_cast<unsigned char>(height));
    bytes.push_back(static_cast<unsigned char>(height >> 8));
    bytes.push_back(32);
    bytes.push_back(0x28);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint32_t argb = pixel(x, y);
            bytes.push_back(static_cast<unsigned char>(argb));
            bytes.push_back(static_cast<unsigned char>(argb >> 8));
            bytes.push_back(static_cast<unsigned char>(argb >> 16));
            bytes.push_back(static_cast<unsigned char>(argb >> 24));
        }
    testfiles::WriteFile(path, bytes);
}

// The file system fixes its folders once per process: one temporary base folder holding the group
// "data/sprites" with "box.tga" (40 x 20), "sheet.tga" (64 x 16, four cells) and "big.tga" (256 x 256).
class ResourceFolder : public testfiles::BaseFolder
{
public:
    void SetUp() override
    {
        BaseFolder::SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        const std::string group = QCFileSystem::Instance().GetResourcesFolder() + "data/sprites/";
        WriteTga(group + "box.tga", 40, 20, [](int, int) { return 0xFF000000u | kBoxColor; });
        WriteTga(group + "sheet.tga", 64, 16, [](int x, int) { return 0xFF000000u | kCellColors[x / 16]; });
        WriteTga(group + "big.tga", 256, 256, [](int, int) { return 0xFFFFFFFFu; });
    }
};

// Registered once per test program, however many files include this header.
inline ::testing::Environment* const gResourceFolder = ::testing::AddGlobalTestEnvironment(new ResourceFolder);

// A repository with the group open, published as the global one while it lives.
class Repository
{
public:
    Repository()
    {
        EXPECT_EQ(repository.AddGroup("data/sprites", ""), 1);
        QEN::gRepository = &repository;
    }
    ~Repository() { QEN::gRepository = nullptr; }
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    // References held on a loaded resource; -1 when it is not loaded.
    int References(const std::string& name)
    {
        QCResource* resource = repository.FindResource(name);
        return resource != nullptr && resource->loaded ? resource->referenceCount : -1;
    }

    QCResourceRepository repository;
};
} // namespace spritetest
