// Dialog definition files: the path of a name, which entries a platform and a filter pick,
// how entries add up, the HUD forms, and what missing, damaged and all-refused files show.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "MenuDataFolder.h"
#include "ui/hud/Hud.h"
#include "ui/hud/Subtitles.h"
#include "ui/menus/DialogFile.h"
#include "ui/menus/PopupDialog.h"

namespace
{
// The popup dialog and the subtitles are shared objects, so both are emptied before a test starts.
// A layer left open by an earlier test would otherwise answer the IsLayerOpen checks.
class DialogFileTest : public CMenuFileFixture
{
  protected:
    void SetUp() override
    {
        CMenuFileFixture::SetUp();
        GetPopupDialog().CloseAll();
        GetHudSubtitles().Clear();
    }
    void TearDown() override
    {
        GetPopupDialog().CloseAll();
        CMenuFileFixture::TearDown();
    }
    // Compiles the XML to the place LoadDialog looks for the same name, so a test gives one bare
    // name to both: "t_tip" becomes dialogs/t_tip.xmlb. Use lower case here, because the path
    // built from a name is lowered.
    static void Write(const std::string& name, const std::string& xml)
    {
        WriteCompiledMenuFile("dialogs/" + name + ".xmlb", xml);
    }
    // Joins the option labels with "|" so that one comparison checks count, order and text: "One"
    // and "Two" give "One|Two", and no options give an empty string.
    static std::string Options()
    {
        std::string out;
        CPopupDialog& popup = GetPopupDialog();
        for (int32_t i = 0; i < popup.GetOptionCount(); ++i)
            out += std::string(i ? "|" : "") + popup.GetOptionText(i);
        return out;
    }
};

TEST(DialogFilePath, NamesWithOrWithoutFolderAndExtensionOpenOneFile)
{
    const std::string tooLong(140, 'a');
    const struct
    {
        const char* name;
        // The expected path, or null for a name that must be refused. The cut at the first dot
        // drops all that follows, so "sub/x.y.z" becomes sub/x before the extension is added.
        const char* path;
    } cases[] = {
        {"demo_tip", "dialogs/demo_tip.xmlb"},
        {"Demo_Tip", "dialogs/demo_tip.xmlb"},
        {"dialogs/demo_tip.xmlb", "dialogs/demo_tip.xmlb"},
        {"DIALOGS/Demo_Tip.XMLB", "dialogs/demo_tip.xmlb"},
        {"sub/x.y.z", "dialogs/sub/x.xmlb"},
        // Cut at the first ".": a climb out of the folder leaves no name.
        {"../secret", nullptr},
        {"", nullptr},
        {tooLong.c_str(), nullptr},
    };
    for (const auto& c : cases)
    {
        char path[kDialogPathSize];
        const std::string name = c.name;
        if (!c.path)
            EXPECT_FALSE(BuildDialogFilePath(name.c_str(), path)) << name;
        else
        {
            // A refusal ends the test here, before the comparison reads a buffer that may not have
            // been written.
            ASSERT_TRUE(BuildDialogFilePath(name.c_str(), path)) << name;
            EXPECT_STREQ(path, c.path);
        }
    }
}

TEST_F(DialogFileTest, PlatformEntriesApplyOnTopAndOneNamingThisPlatformEndsTheSearch)
{
    // The first entry names no platform and gives "Generic" and One. The second is for another
    // platform and is passed over. The third lists PC: it replaces the text, adds Two behind One
    // and drops its own option meant for XENON. It also ends the search, so the fourth changes
    // nothing.
    Write("t_platforms", R"(<dialog_def>
  <dialog text="Generic" cancancel="false"><option text="One" script="probe 1"/></dialog>
  <dialog platform="XENON" text="Other platform"><option text="Xenon" script="probe 9"/></dialog>
  <dialog platform="XENON, PC" text="This platform">
    <option text="Two" script="probe 2"/>
    <option text="Skipped" platform="XENON" script="probe 8"/>
  </dialog>
  <dialog text="Never read"><option text="Never" script="probe 7"/></dialog>
</dialog_def>)");
    CPopupDialog& popup = GetPopupDialog();
    popup.LoadDialog("t_platforms", -1, 2, nullptr);
    ASSERT_TRUE(popup.IsLayerOpen(0));
    EXPECT_EQ(popup.GetLayer(), 0);
    EXPECT_STREQ(popup.GetText(), "This platform");
    EXPECT_EQ(Options(), "One|Two");
    EXPECT_TRUE(popup.CanCancel()) << "the later entry's cancancel default applies on top";
    EXPECT_EQ(popup.GetAnsweringPlayer(0), 2);
}

TEST_F(DialogFileTest, TwoGenericEntriesAddTheirOptionsUpToTen)
{
    std::string xml = "<dialog_def><dialog text=\"Pick\">";
    for (int i = 1; i <= 6; ++i)
        xml += "<option text=\"o" + std::to_string(i) + "\" script=\"probe " + std::to_string(i) + "\"/>";
    // The second entry brings the total to twelve options. Its o7 to o10 fill the places left, and
    // o11 and o12 are dropped.
    xml += "</dialog><dialog>";
    for (int i = 7; i <= 12; ++i)
        xml += "<option text=\"o" + std::to_string(i) + "\"/>";
    xml += "</dialog></dialog_def>";
    Write("t_twelve", xml);
    CPopupDialog& popup = GetPopupDialog();
    popup.LoadDialog("t_twelve", 12, -1, nullptr);
    EXPECT_EQ(popup.GetOptionCount(), 10);
    EXPECT_STREQ(popup.GetOptionText(9), "o10");
    EXPECT_STREQ(popup.GetText(), "Pick") << "an entry without text keeps the text";
}

TEST_F(DialogFileTest, TheCallersFilterPicksEntriesIgnoringCase)
{
    Write("t_filter", R"(<dialog_def>
  <dialog filter="North" text="North"><option text="n"/></dialog>
  <dialog filter="south" text="South"><option text="s"/></dialog>
  <dialog><option text="any"/></dialog>
</dialog_def>)");
    // Entries that pass add up in file order, and the last text given wins. "NORTH" takes the
    // first and third entries, and the third has no text, so "North" stays. "west" takes only the
    // third. A null filter refuses none, so "South" replaces "North".
    const struct
    {
        const char* filter;
        const char* text;
        const char* options;
    } cases[] = {
        {"NORTH", "North", "n|any"},
        {"west", "", "any"},
        {nullptr, "South", "n|s|any"},
        {"", "South", "n|s|any"},
    };
    CPopupDialog& popup = GetPopupDialog();
    for (const auto& c : cases)
    {
        // There is no CloseAll between the loads, so the "west" row also proves that a load starts
        // from an empty dialog: "North" from the row before must be gone.
        popup.LoadDialog("t_filter", -1, -1, c.filter);
        EXPECT_STREQ(popup.GetText(), c.text) << (c.filter ? c.filter : "(none)");
        EXPECT_EQ(Options(), c.options) << (c.filter ? c.filter : "(none)");
    }
}

TEST_F(DialogFileTest, EntryAttributesReachTheDialog)
{
    // Booleans are true only when they begin with "tr": "True" and "1" are false.
    Write("t_attrs", R"(<dialog text="Q" cancancel="True" autohide="1" debounce="0.75" scriptok="probe ok"
        scriptcancel="probe cancel" help2="$MENU_OTHER Other" help3="Third">
  <option text="Off" enabled="false" script="probe off" altscript="probe alt"/>
  <option text="Empty label ignored" text2="x"/>
  <option text=""/>
</dialog>)");
    CPopupDialog& popup = GetPopupDialog();
    popup.LoadDialog("t_attrs", -1, -1, nullptr);
    ASSERT_TRUE(popup.IsLayerOpen(0)) << "a root \"dialog\" is an entry itself";
    // CanCancel is true when the attribute is left out, so false here shows that "True" was read
    // and judged.
    EXPECT_FALSE(popup.CanCancel());
    EXPECT_FALSE(popup.GetAutoHide());
    EXPECT_FLOAT_EQ(popup.GetDebounce(), 0.75f);
    EXPECT_STREQ(popup.GetScriptOk(), "probe ok");
    EXPECT_STREQ(popup.GetScriptCancel(), "probe cancel");
    EXPECT_STREQ(popup.GetHelpText(2), "Third");
    EXPECT_STRNE(popup.GetHelpText(1), "") << "an empty help1 keeps the default hint";
    // The file has three options. The one with an empty text is dropped, while the disabled one
    // still takes a place and keeps its scripts.
    EXPECT_EQ(popup.GetOptionCount(), 2);
    EXPECT_FALSE(popup.GetCurrent()->IsOptionEnabled(0));
    EXPECT_STREQ(popup.GetCurrent()->m_aszOptionAltScript[0], "probe alt");
}

TEST_F(DialogFileTest, HudEntriesShowOnTheHudAndOpenNoDialog)
{
    Write("t_subtitle", R"(<dialog_def><dialog hud_subtitle="true" text="A voice over the water."/>
  <dialog text="Not reached"/></dialog_def>)");
    Write("t_big", R"(<dialog hud_big="true" text="The ferry is coming!"/>)");
    Write("t_plainhud", R"(<dialog hud="true" text="A plain HUD line"/>)");
    CPopupDialog& popup = GetPopupDialog();
    // Layer 1 is opened first so that a GetLayer of 0 below proves the load itself moved to layer
    // 0, which a HUD entry does while leaving that layer shut.
    popup.Begin(1);
    popup.SetText("layer one");
    popup.Show();
    popup.LoadDialog("t_subtitle", -1, -1, nullptr);
    EXPECT_EQ(popup.GetLayer(), 0);
    EXPECT_FALSE(popup.IsLayerOpen(0));
    ASSERT_EQ(GetHudSubtitles().GetCount(), 1);
    EXPECT_STREQ(GetHudSubtitles().GetText(0), "A voice over the water.");
    // The text has 23 characters and the division is between integers, so the life is 4 seconds
    // and not 4.6.
    EXPECT_FLOAT_EQ(GetHudSubtitles().GetItem(0)->life, float(23 / 5)) << "life -1: length / 5 seconds";

    CHud& hud = GetHud();
    for (const auto& [name, text, type] :
         {std::tuple{"t_big", "THE FERRY IS COMING!", 3}, std::tuple{"t_plainhud", "A plain HUD line", 4}})
    {
        popup.LoadDialog(name, -1, -1, nullptr);
        EXPECT_FALSE(popup.IsLayerOpen(0)) << name;
        EXPECT_EQ(popup.GetLayer(), 0) << name;
        const CHudMessage* message = hud.FindMessageByText(text);
        ASSERT_NE(message, nullptr) << name << " (a big message is upper-cased)";
        EXPECT_EQ(message->type, type) << name;
    }
}

TEST_F(DialogFileTest, MissingDamagedAndAllRefusedFiles)
{
    CPopupDialog& popup = GetPopupDialog();
    popup.Begin(1);
    popup.SetText("layer one");
    popup.Show();
    popup.LoadDialog("t_no_such_file", -1, -1, nullptr);
    EXPECT_EQ(popup.GetLayer(), 1) << "a missing file changes nothing";
    EXPECT_FALSE(popup.IsLayerOpen(0));

    // Bytes that are no binary XML are refused by the reader.
    ASSERT_TRUE(
        MenuDataFolder()->m_scratch.Write("dialogs/t_damaged.xmlb", std::string("XMLB\x01\xff\xff", 7)));
    popup.LoadDialog("t_damaged", -1, -1, nullptr);
    EXPECT_EQ(popup.GetLayer(), 1);
    // This one is readable, but its root is neither "dialog_def" nor "dialog", and the entry below
    // that root is not picked up.
    Write("t_wrongroot", "<menu><dialog text=\"x\"/></menu>");
    popup.LoadDialog("t_wrongroot", -1, -1, nullptr);
    EXPECT_FALSE(popup.IsLayerOpen(0));

    // The platform refuses the first entry and filter "b" the second. This case has to stay last,
    // since it opens layer 0 and the checks above need that layer shut.
    Write("t_refused",
          R"(<dialog_def><dialog platform="XENON" text="x"/><dialog filter="a" text="y"/></dialog_def>)");
    popup.LoadDialog("t_refused", -1, -1, "b");
    EXPECT_TRUE(popup.IsLayerOpen(0)) << "every entry refused: an empty dialog on layer 0";
    EXPECT_STREQ(popup.GetText(), "");
    EXPECT_EQ(popup.GetOptionCount(), 0);
}

TEST_F(DialogFileTest, LoadDialogTextGivesTheFirstMatchingEntrysTextToTheQuestionMarker)
{
    Write("t_tip", R"(<dialog_def><dialog platform="XENON" text="Other"/><dialog filter="f" text="Filtered"/>
  <dialog text="Read the sign"/></dialog_def>)");
    CPopupDialog& popup = GetPopupDialog();
    // The platform refuses the first entry and filter "g" the second, which leaves the third.
    // Where LoadDialog adds entries up, this call takes one text and hands it to the HUD.
    popup.LoadDialogText("t_tip", -1, "g");
    EXPECT_STREQ(GetHud().GetQuestionText(), "Read the sign");
    EXPECT_FALSE(popup.IsOpen()) << "only the text is read";
}
} // namespace
