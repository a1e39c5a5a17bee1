// The advice table read from "Support.ini" of the first support folder that holds it, its
// sharing by the mechanisms, and the rich-text reader of its pages.
#include "addin/services/advice.h"
#include "addin/services/model_context.h"
#include "addin/services/rtf_reader.h"
#include "addin/model/mechanism.h"
#include "platform/help/help_service.h"
#include "platform/settings/settings.h"
#include "platform/tests/config_home.h"
#include "platform/texts/encoding.h"
#include "shared/utility/support_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace torvik_10102006;

namespace {

// Checks the advice table and the page reader, mostly against files and texts made on the spot.
// The fixture's tests write a small Support.ini, load it, and look at its items, at their files on
// disk, at what opens them, and at how mechanisms share and free one table. The shipped table is
// then followed from FindItem through ReadAdvicePage to ReadRtf. The last tests hand RTF text
// straight to ReadRtf and oversized pages to BoundAdvicePage.
constexpr const wchar_t* kHomeKey = L"Software\\Brano\\Torvik SolidWorks\\v13\\Home";

// The folder exists from the start, but the setting does not name it until WriteAdvice runs; the
// test of the folder lookup relies on this.
class AdviceTest : public ::testing::Test {
 protected:
  AdviceTest() : folder(UseFreshConfigHome() / "support") { std::filesystem::create_directories(folder); }

  // "Support.ini" with a "Links" section of those lines, and the setting naming its folder.
  void WriteAdvice(const std::string& lines)
  {
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // test loads it; a second call replaces its content.
    std::ofstream(folder / "Support.ini", std::ios::binary) << "[Links]\r\n" << lines;
    ASSERT_TRUE(tvk::settings::SetString(tvk::settings::Scope::Machine, kHomeKey, L"Support", folder.wstring()));
  }
  std::wstring Folder() const { return folder.wstring() + L"/"; }

  std::filesystem::path folder;
};

// The first piece is joined to the Label text, the second is the file, and later ones are sorted
// by extension. In 108 the file is empty and film.AVI has to count as a video despite its
// capitals, then give way to autre.avi, since neither the pictures nor the video may name it.
TEST_F(AdviceTest, ItemsAreReadFromTheLinksSection)
{
  WriteAdvice("Label=Conseils\r\n"
              "101=seul\r\n"
              "102=anneau,\r\n"
              "106=pivot,page.rtf,a.jpg,b.jpg,v.avi\r\n"
              "107=glissant,AIDE.HLP\r\n"
              "108=video,,film.AVI,autre.avi\r\n"
              "121=absente,x.rtf\r\n");
  CAdvice advice;
  advice.Load(folder.wstring());
  EXPECT_EQ(advice.GetFolder(), Folder());
  struct Expected {
    const wchar_t* name;
    const wchar_t* label;
    const wchar_t* file;
    const wchar_t* video;
    std::vector<std::wstring> pictures;
  };
  const Expected items[] = {
      {L"Linéaire annulaire", L"Conseils anneau", L"", L"", {}},
      {L"Pivot", L"Conseils pivot", L"page.rtf", L"v.avi", {L"a.jpg", L"b.jpg"}},
      {L"Pivot glissant", L"Conseils glissant", L"AIDE.HLP", L"", {}},
      {L"Glissière", L"Conseils video", L"", L"autre.avi", {}},
  };
  ASSERT_EQ(advice.GetCount(), 4);  // "101" has one piece, "121" is no key of the table
  for (int i = 0; i < advice.GetCount(); ++i) {
    const Expected& e = items[i];
    const CAdviceItem& item = advice.GetAt(i);
    SCOPED_TRACE(tvk::WideToUtf8(e.name));
    EXPECT_EQ(item.name, e.name);
    EXPECT_EQ(item.label, e.label);
    EXPECT_EQ(item.file, e.file);
    EXPECT_EQ(item.video, e.video);
    EXPECT_EQ(item.pictures, e.pictures);
  }
  EXPECT_EQ(advice.FindItem(L"Ponctuelle"), nullptr);
  EXPECT_EQ(advice.FindItem(L"pivot"), nullptr);  // names compare exactly
}

// Item 102 has an empty file, so what is looked up is the folder itself. Presence is tested at
// each call, not kept from Load: deleting the folder afterwards changes the answer.
TEST_F(AdviceTest, AnItemCountsAsPresentWhenItsFileIsOnDisk)
{
  WriteAdvice("102=anneau,\r\n106=pivot,page.rtf\r\n107=glissant,absent.rtf\r\n");
  std::ofstream(folder / "page.rtf") << "{\\rtf1 x}";
  CAdvice advice;
  advice.Load(folder.wstring());
  const std::pair<const wchar_t*, bool> cases[] = {
      {L"Linéaire annulaire", true}, {L"Pivot", true}, {L"Pivot glissant", false}, {L"Rotule", false}};
  for (auto [name, present] : cases) EXPECT_EQ(advice.HasItemFile(name), present) << tvk::WideToUtf8(name);
  std::filesystem::remove_all(folder);
  EXPECT_FALSE(advice.HasItemFile(L"Linéaire annulaire"));  // the empty file needs the folder
}

TEST_F(AdviceTest, HelpFilesOpenThroughTheHelpServiceAndPagesInTheViewer)
{
  WriteAdvice("106=pivot,page.rtf\r\n107=glissant,AIDE.HLP\r\n");
  CAdvice advice;
  advice.Load(folder.wstring());
  auto help = std::make_shared<tvk::help::RecordingHelpService>();
  auto previousHelp = tvk::help::SetHelpService(help);
  std::vector<std::wstring> shown;
  auto previous = CAdvice::SetViewer([&](const std::wstring& f, const CAdviceItem& item) {
    shown.push_back(f + item.file);
    return true;
  });
  EXPECT_TRUE(advice.ShowItem(L"Pivot glissant"));
  EXPECT_TRUE(advice.ShowItem(L"Pivot"));
  EXPECT_FALSE(advice.ShowItem(L"Rotule"));
  // Put back before the first ASSERT, which on failure would leave the test at once with a viewer
  // still referring to the local list shown.
  CAdvice::SetViewer(previous);
  tvk::help::SetHelpService(previousHelp);
  // One request here and one page below: the .HLP item did not reach the viewer as well, and the
  // item missing from the table reached neither.
  ASSERT_EQ(help->Requests().size(), 1u);
  EXPECT_EQ(help->Requests()[0].helpFile, folder / "AIDE.HLP");
  EXPECT_EQ(shown, std::vector<std::wstring>{Folder() + L"page.rtf"});
}

TEST_F(AdviceTest, DamagedFilesGiveWhatCanBeReadWithoutAMessage)
{
  auto messages = std::make_shared<tvk::ui::ScriptedMessageService>();
  ModelContext context;
  context.messages = messages;
  ModelContextScope scope(context);
  const std::string longValue = "long,page.rtf," + std::string(300, 'x') + ".jpg";
  WriteAdvice("Label=" + std::string(100, 'L') + "\r\n105=" + longValue + "\r\n106=pivot,page.rtf,absente.png\r\n");
  CAdvice advice;
  advice.Load(folder.wstring());
  ASSERT_EQ(advice.GetCount(), 2);
  // Values are read up to 254 characters, the label up to 79.
  const CAdviceItem& cut = advice.GetAt(0);
  EXPECT_EQ(cut.label, std::wstring(79, L'L') + L" long");
  ASSERT_EQ(cut.pictures.size(), 1u);
  // The start, long,page.rtf, takes 14 of the 254 characters, so 240 of the 300 x remain. The cut
  // also removes .jpg, yet the piece still counts as a picture.
  EXPECT_EQ(cut.pictures[0].size(), 254u - std::string("long,page.rtf,").size());
  EXPECT_TRUE(messages->Messages().empty());
}

// The table comes from the support files' one lookup: the folder the "Support" setting
// names when it holds "Support.ini", else the one shipped with the program; a folder no
// setting names is never read.
TEST_F(AdviceTest, TheTableComesFromTheFirstSupportFolderThatHoldsIt)
{
  // Written directly rather than with WriteAdvice, so that the table is on disk while no setting
  // names its folder.
  std::ofstream(folder / "Support.ini") << "[Links]\r\n106=seul-ici,page.rtf\r\n";
  // Each call loads a new CAdvice, so no answer is left over from an earlier lookup; the label
  // seul-ici tells this table from the shipped one.
  const auto readsFixture = [] {
    CAdvice advice;
    advice.Load(AdviceFolder());
    for (int i = 0; i < advice.GetCount(); ++i)
      if (advice.GetAt(i).label.find(L"seul-ici") != std::wstring::npos) return true;
    return false;
  };
  EXPECT_NE(std::filesystem::path(AdviceFolder()), folder);
  EXPECT_FALSE(readsFixture());
  WriteAdvice("106=seul-ici,page.rtf\r\n");
  EXPECT_EQ(std::filesystem::path(AdviceFolder()), folder);
  EXPECT_TRUE(readsFixture());
  // A setting naming a folder without the table hides nothing.
  std::filesystem::remove(folder / "Support.ini");
  // The setting still names the folder here; with its table gone, the lookup has to fall through
  // to the next one.
  EXPECT_EQ(AdviceFolder(), stavelo::SupportFolderOf(L"Support.ini").wstring());
  EXPECT_NE(std::filesystem::path(AdviceFolder()), folder);
}

TEST_F(AdviceTest, MechanismsShareOneTableThatTheLastOneFrees)
{
  WriteAdvice("106=pivot,page.rtf\r\n");
  ModelContext context;
  ModelContextScope scope(context);
  ASSERT_EQ(GetAdviceLibrary(), nullptr);
  auto first = std::make_unique<CMechanism>();
  CAdvice* table = GetAdviceLibrary();
  ASSERT_NE(table, nullptr);
  EXPECT_NE(table->FindItem(L"Pivot"), nullptr);
  auto second = std::make_unique<CMechanism>();
  EXPECT_EQ(GetAdviceLibrary(), table);
  // The second mechanism found the same pointer and raised the count instead of loading again.
  // Freeing the first must leave the table alive, and freeing the second must take it away.
  EXPECT_EQ(GetAdviceReferenceCount(), 2);
  first.reset();
  EXPECT_EQ(GetAdviceLibrary(), table);
  second.reset();
  EXPECT_EQ(GetAdviceLibrary(), nullptr);
  EXPECT_EQ(GetAdviceReferenceCount(), 0);
  // A later mechanism reads the file again.
  WriteAdvice("105=rotule,r.rtf\r\n");
  CMechanism third;
  ASSERT_NE(GetAdviceLibrary(), nullptr);
  EXPECT_NE(GetAdviceLibrary()->FindItem(L"Rotule"), nullptr);
  EXPECT_EQ(GetAdviceLibrary()->FindItem(L"Pivot"), nullptr);
}

// The table that ships beside the add-in: a page for every link kind, in French, that the
// link sheet's advice button finds.
TEST(ShippedAdvice, EveryLinkKindHasItsPage)
{
  CAdvice advice;
  advice.Load(TORVIK_SOURCE_DIR L"/addin/support");
  // As many items as keys: a key whose line is missing or has a single piece would lower the
  // count.
  EXPECT_EQ(advice.GetCount(), static_cast<int>(CAdvice::Keys().size()));
  for (const CAdvice::Key& key : CAdvice::Keys()) {
    SCOPED_TRACE(tvk::WideToUtf8(key.name));
    const CAdviceItem* item = advice.FindItem(key.name);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(advice.HasItemFile(key.name));
    EXPECT_EQ(item->label.rfind(L"Conseils ", 0), 0u);
    std::wstring problem;
    const auto bytes = ReadAdvicePage(TORVIK_SOURCE_DIR L"/addin/support", item->file, problem);
    ASSERT_TRUE(bytes.has_value()) << tvk::WideToUtf8(problem);
    const std::vector<RtfParagraph> page = ReadRtf(*bytes);
    ASSERT_GE(page.size(), 3u);
    ASSERT_FALSE(page[0].runs.empty());
    EXPECT_TRUE(page[0].runs[0].bold);
    std::wstring text;
    for (const RtfParagraph& paragraph : page) {
      for (const RtfRun& run : paragraph.runs) text += run.text;
    }
    // U+FFFD is what a decoder puts for a character it cannot read; its absence, with the accented
    // letters found below, shows that the escapes were decoded.
    EXPECT_EQ(text.find(L'\uFFFD'), std::wstring::npos);
    // French letters read from their escapes.
    EXPECT_NE(text.find_first_of(L"éèêàâîôûç"), std::wstring::npos);
    EXPECT_EQ(text.find(L"\\'"), std::wstring::npos);
  }
  // The link sheet asks by the link kind's name, which spells the non-return joints without
  // the hyphen.
  for (const wchar_t* kind : {L"Pivot Anti Retour", L"Glissière Anti Retour"}) {
    EXPECT_TRUE(advice.HasItemFile(kind)) << tvk::WideToUtf8(kind);
  }
}

// ---- the rich-text reader ----

struct RtfCase {
  const char* what;
  std::string bytes;
  std::vector<std::vector<RtfRun>> paragraphs;
};

TEST(RtfReader, ReadsTextParagraphsAndLooks)
{
  const RtfCase cases[] = {
      {"tables skipped, bold and italic",
       "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
       "{\\stylesheet{\\s0 Normal;}}{\\*\\generator Riched20;}\\pard\\f0\\fs20 Un \\b gras\\b0  et {\\i penché}\\par\r\n"
       "Deux\\par\r\n}",
       {{{L"Un ", false, false}, {L"gras", true, false}, {L" et ", false, false}, {L"pench\u00C3\u00A9", false, true}},
        {{L"Deux", false, false}}}},
      {"escapes",
       "{\\rtf1 caf\\'e9 \\u8364? \\\\ \\{x\\}\\~\\tab fin\\line l\\par}",
       {{{L"café € \\ {x}\u00A0\tfin\u2028l", false, false}}}},
      {"unicode with two fallback characters and a surrogate pair",
       "{\\rtf1\\uc2 a\\u233\\'65\\'65 b\\uc1\\u-10179?\\u-8704?\\par}",
       {{{L"aé b\U0001F600", false, false}}}},
      {"plain resets, empty paragraphs stay", "{\\rtf1\\b\\i x\\plain y\\par\\par z}",
       {{{L"x", true, true}, {L"y", false, false}}, {}, {{L"z", false, false}}}},
      {"not rich text: lines", "un\r\ndeux\r\n", {{{L"un", false, false}}, {{L"deux", false, false}}}},
      {"unbalanced and cut short", "{\\rtf1 {\\b x}}}}{\\i y\\'", {{{L"x", true, false}, {L"y", false, true}}}},
  };
  for (const RtfCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<RtfParagraph> read = ReadRtf(c.bytes);
    ASSERT_EQ(read.size(), c.paragraphs.size());
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].runs, c.paragraphs[i]) << i;
  }
}

// The x sits 100,001 groups deep; a reader that called itself at each brace could exhaust the
// stack.
TEST(RtfReader, DeepNestingIsReadWithoutRecursion)
{
  const std::string bytes = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
  const std::vector<RtfParagraph> read = ReadRtf(bytes);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].Text(), L"x");
}

// Pages made to stall the layout: two megabytes of alternating looks, of paragraphs, one
// word of 400,000 characters. Each is cut to the bounds (or given places to break) and ends
// with the note; a real page is left as it was read, its neighbouring runs of one look joined.
TEST(AdvicePageBounds, HostilePagesAreCutToTheBounds)
{
  // The loops give about 350,000 runs and about 350,000 paragraphs, and the word has 400,000
  // characters, against bounds of 50,000, 25,000 and 320,000. Bold and italic alternate so that
  // neighbouring runs cannot be joined.
  std::string looks = "{\\rtf1 ", paragraphs = "{\\rtf1 ", word = "{\\rtf1 ";
  while (looks.size() < 2 * 1024 * 1024) looks += "{\\b a}{\\i b}";
  while (paragraphs.size() < 2 * 1024 * 1024) paragraphs += "x\\par ";
  word += std::string(400000, 'w');
  for (const std::string* page : {&looks, &paragraphs, &word}) {
    std::vector<RtfParagraph> read = ReadRtf(*page + "}");
    EXPECT_TRUE(BoundAdvicePage(read));
    std::size_t characters = 0, runs = 0, unbroken = 0, longest = 0;
    // The last paragraph is left out, being the note added on top of the bounds.
    for (std::size_t p = 0; p + 1 < read.size(); ++p) {
      unbroken = 0;  // a paragraph starts a line
      for (const RtfRun& run : read[p].runs) {
        ++runs;
        for (wchar_t c : run.text) {
          // Zero-width spaces are put in by BoundAdvicePage and do not count as page text, but
          // they do restart the unbroken stretch.
          if (c != L'\u200B') ++characters;
          unbroken = c == L'\u200B' || c == L' ' || c == L'-' || c == L'\t' || c == L'\n' ? 0 : unbroken + 1;
          longest = std::max(longest, unbroken);
        }
      }
    }
    EXPECT_LE(read.size(), kMaxAdviceParagraphs + 1);
    EXPECT_LE(runs, kMaxAdviceRuns);
    EXPECT_LE(characters, kMaxAdviceCharacters);
    EXPECT_LE(longest, kMaxUnbrokenCharacters);
    EXPECT_EQ(read.back().Text(), kAdvicePageCutText);
  }
  // The group {\b\b0 } holds no text, so the words on either side of it must come out as one run,
  // " pivot tourne.".
  std::vector<RtfParagraph> real = ReadRtf("{\\rtf1 Une {\\b liaison} pivot{\\b\\b0 } tourne.\\par Fin.}");
  EXPECT_FALSE(BoundAdvicePage(real));
  ASSERT_EQ(real.size(), 2u);
  EXPECT_EQ(real[0].runs, (std::vector<RtfRun>{{L"Une ", false, false}, {L"liaison", true, false}, {L" pivot tourne.", false, false}}));
  EXPECT_EQ(real[1].Text(), L"Fin.");
}

}  // namespace
