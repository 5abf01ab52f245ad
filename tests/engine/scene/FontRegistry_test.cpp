/*
 * Fills a font registry from an XML list and checks which entries are kept, what they hold in the
 * repository and what is left after their textures are released. FontGroup prepares the files, the
 * repository and the global pointers; List turns a list template into a node for Load, which
 * builds one text mesh per kept entry. Reference counts then show that pages stay held while
 * descriptions do not.
 */
#include "TextTestSupport.h"

#include "engine/platform/Globals.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/resources/ResourceRepository.h"
#include "engine/scene/FontRegistry.h"
#include "engine/scene/TextMesh.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>

namespace
{
::testing::Environment* const gBaseFolder = ::testing::AddGlobalTestEnvironment(new texttest::BaseFolder);

// A group folder of its own with both fixture fonts and one 128 x 64 page, a repository holding it and a
// renderer without a device.
struct FontGroup
{
    std::string group;
    // Members are destroyed in reverse order, so the repository goes before the renderer.
    QCRenderer renderer;
    QCResourceRepository repository;

    // The files are in place before AddGroup takes in the folder, and the globals are set once the
    // repository holds the group.
    explicit FontGroup(const std::string& name) : group("data/" + name)
    {
        texttest::CopyInto(texttest::Fixture("font_edge.xml"), group + "/font_edge.xml");
        texttest::CopyInto(texttest::Fixture("font_label.xml"), group + "/font_label.xml");
        texttest::WriteImage(group + "/page.bmp", 128, 64, 0xFFFFFFFFu, 0xFFFFFFFFu);
        EXPECT_EQ(repository.AddGroup(group.c_str(), ""), 1);
        QEN::gRenderer = &renderer;
        QEN::gRepository = &repository;
    }
    ~FontGroup()
    {
        QEN::gRepository = nullptr;
        QEN::gRenderer = nullptr;
    }

    // "%" in the list stands for the group.
    pugi::xml_node List(pugi::xml_document& document, std::string text)
    {
        // With the group data/fonts_rules, "% page.bmp" turns into "data/fonts_rules page.bmp".
        // The search goes on at the same position, so a group name must not hold a % itself or the
        // loop would not end. The node returned belongs to the document, which has to outlive it.
        for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at))
            text.replace(at, 1, group);
        EXPECT_TRUE(document.load_string(text.c_str()));
        return document.child("fonts");
    }
    int32_t References(const std::string& entry)
    {
        return repository.FindResource(group + " " + entry)->referenceCount;
    }
};
} // namespace

TEST(FontRegistry, LoadSkipsIncompleteEntriesAndKeepsTheFirstOfAName)
{
    FontGroup fonts("fonts_rules");
    pugi::xml_document list;
    // Of the six entries two are kept, the first edge and label. The others repeat a name, lack
    // xml, have an empty texture or lack a name; they are passed over without making Load fail.
    const pugi::xml_node element = fonts.List(list, R"(<fonts>
        <font name="edge" xml="% font_edge.xml" texture="% page.bmp"/>
        <font name="edge" xml="% font_label.xml" texture="% page.bmp"/>
        <font name="noxml" texture="% page.bmp"/>
        <font name="notexture" xml="% font_label.xml" texture=""/>
        <!-- a comment is no font -->
        <font xml="% font_label.xml" texture="% page.bmp"/>
        <font name="label" xml="% font_label.xml" texture="% page.bmp"/>
    </fonts>)");
    QCFontRegistry registry;
    EXPECT_TRUE(registry.Load(element));
    EXPECT_EQ(registry.GetCount(), 2u);
    ASSERT_NE(registry.Find("edge"), nullptr);
    EXPECT_EQ(registry.Find("edge")->GetFace(), "Edge Test") << "the first entry of a name stays";
    EXPECT_EQ(registry.Find("Edge"), nullptr) << "names are compared exactly";
    EXPECT_EQ(registry.Find("noxml"), nullptr);
    EXPECT_EQ(registry.Find("notexture"), nullptr);
    QCTextMesh* label = registry.Find("label");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->IsLoaded());
    EXPECT_EQ(label->GetMaxLength(), 600);
    ASSERT_NE(label->GetTexture(), nullptr);
    EXPECT_EQ(label->GetTexture()->GetWidth(), 128);
    EXPECT_EQ(label->GetTexture(), registry.Find("edge")->GetTexture());

    EXPECT_EQ(fonts.References("page.bmp"), 2) << "one reference per font";
    EXPECT_EQ(fonts.References("font_edge.xml"), 0) << "descriptions are given back";
    EXPECT_EQ(fonts.References("font_label.xml"), 0);

    // Loading the list again adds nothing: every name is registered.
    EXPECT_TRUE(registry.Load(element));
    EXPECT_EQ(fonts.References("page.bmp"), 2);

    pugi::xml_document style;
    // The style finds its font by name and points to the registry's own mesh, not to a copy.
    ASSERT_TRUE(style.load_string("<label fntName='label' fntHotSpot='HS_UL'/>"));
    QS_FONT_STYLE found;
    found.Load(style.document_element(), &registry);
    EXPECT_TRUE(found.IsValid());
    EXPECT_EQ(found.font, label);
}

TEST(FontRegistry, ReleaseTexturesGivesThePagesBackAndLeavesNoFontOnAFreedOne)
{
    FontGroup fonts("fonts_release");
    pugi::xml_document list;
    QCFontRegistry registry;
    registry.Load(fonts.List(list, R"(<fonts>
        <font name="edge" xml="% font_edge.xml" texture="% page.bmp"/>
        <font name="label" xml="% font_label.xml" texture="% page.bmp"/>
    </fonts>)"));
    ASSERT_EQ(registry.GetCount(), 2u);
    EXPECT_GE(registry.ReleaseTextures(), 1);
    EXPECT_EQ(fonts.References("page.bmp"), 0);
    EXPECT_FALSE(fonts.repository.FindResource(fonts.group + " page.bmp")->loaded) << "the purge freed the page";
    // Each font is moved to the renderer's default texture, so its pointer stays usable after the
    // purge.
    for (const char* name : {"edge", "label"})
        EXPECT_EQ(registry.Find(name)->GetTexture(), fonts.renderer.GetDefaultTexture()) << name;
}

TEST(FontRegistryDeathTest, AMissingDescriptionEndsTheProgram)
{
    // The block runs in a child process, so its changed globals do not reach other tests. The page
    // exists, which leaves the description as the one thing missing; its name has to appear on
    // stderr.
    EXPECT_EXIT(
        {
            FontGroup fonts("fonts_missing");
            pugi::xml_document list;
            QCFontRegistry registry;
            registry.Load(fonts.List(list, R"(<fonts><font name="x" xml="% gone.xml" texture="% page.bmp"/></fonts>)"));
        },
        ::testing::ExitedWithCode(255), "gone.xml");
}
