// Fixture fonts, a private Resources folder and small image files for the text, font and cursor tests.
#pragma once

#include "tests/engine/resources/TestFiles.h"

#include "engine/resources/FileSystem.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace texttest
{
inline std::string Fixture(const std::string& name)
{
    return std::string(QEN_SOURCE_DIR) + "/tests/engine/scene/fixtures/" + name;
}

inline std::unique_ptr<pugi::xml_document> LoadXml(const std::string& path)
{
    auto document = std::make_unique<pugi::xml_document>();
    EXPECT_TRUE(document->load_file(path.c_str())) << path;
    return document;
}

using testfiles::BaseFolder;
using testfiles::Resources;

inline void CopyInto(const std::string& source, const std::string& relative)
{
    const std::filesystem::path target = Resources() + relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
}

// A width x height BMP of one colour with a different top-left pixel.
inline void WriteImage(const std::string& relative, int width, int height, uint32_t argb, uint32_t topLeft)
{
    const std::filesystem::path target = Resources() + relative;
    std::filesystem::create_directories(target.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, argb);
    SDL_Rect corner{0, 0, 1, 1};
    SDL_FillRect(s, &corner, topLeft);
    EXPECT_EQ(SDL_SaveBMP(s, target.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}
} // namespace texttest
