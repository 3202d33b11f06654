/*
 * Checks how a study's name travels between its file, the window title and a suggested file name.
 * One direction strips the folder and the extension from a path, and the other turns a free title
 * into a file name with the extension added. An empty name stands for no open study in the window
 * title, while an empty title still has to yield a usable file name.
 */
#include "view/study_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace rlc {
namespace {

struct NameCase {
    const char* label;
    const char* fileName;
    const char* name;
};

class StudyNameOfFileTest : public testing::TestWithParam<NameCase> {};

TEST_P(StudyNameOfFileTest, DropsTheFolderAndTheLastExtension)
{
    EXPECT_EQ(StudyNameOfFile(GetParam().fileName), GetParam().name);
}

// The folder has to go before the extension is sought, or "dir.d/lezione" would be cut at the
// folder's dot. Only the last dot counts, so "lab.v2" survives, and a file name that is all
// extension gives an empty name.
INSTANTIATE_TEST_SUITE_P(Names, StudyNameOfFileTest,
                         testing::Values(NameCase{"Plain", "lezione.rlcstudio", "lezione"},
                                         NameCase{"InAFolder", "/home/anna/corso/lezione 3.rlcstudio", "lezione 3"},
                                         NameCase{"TwoDots", "lab.v2.rlcstudio", "lab.v2"},
                                         NameCase{"NoExtension", "senza_estensione", "senza_estensione"},
                                         NameCase{"OnlyAnExtension", ".rlcstudio", ""},
                                         NameCase{"DotInTheFolder", "dir.d/lezione", "lezione"},
                                         NameCase{"Accents", "Circuiti — è così.rlcstudio", "Circuiti — è così"}),
                         [](const testing::TestParamInfo<NameCase>& row) { return std::string(row.param.label); });

TEST(StudyWindowTitle, NamesTheOpenStudyAndMarksItsChanges)
{
    EXPECT_EQ(StudyWindowTitle("Circuito RLC serie", "", false), "Circuito RLC serie");
    // Without a name there is nothing to mark, so the changed flag has no effect and no asterisk
    // appears.
    EXPECT_EQ(StudyWindowTitle("Circuito RLC serie", "", true), "Circuito RLC serie");
    EXPECT_EQ(StudyWindowTitle("Circuito RLC serie", "lezione", false), "Circuito RLC serie — lezione");
    EXPECT_EQ(StudyWindowTitle("Circuito RLC serie", "lezione", true), "Circuito RLC serie — lezione *");
}

struct TitleCase {
    const char* label;
    const char* title;
    const char* fileName;
};

class StudyFileNameOfTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(StudyFileNameOfTitleTest, GivesANameEverySystemTakes)
{
    EXPECT_EQ(StudyFileNameOfTitle(GetParam().title), GetParam().fileName);
}

// Forbidden characters and controls are replaced one for one, so ">?" becomes two underscores.
// Outer spaces are trimmed, but a final tab turns into an underscore instead. A title with nothing
// left falls back to "studio", and text outside ASCII passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Titles, StudyFileNameOfTitleTest,
    testing::Values(TitleCase{"Empty", "", "studio.rlcstudio"}, TitleCase{"Spaces", "   ", "studio.rlcstudio"},
                    TitleCase{"Plain", "Lezione 3", "Lezione 3.rlcstudio"},
                    TitleCase{"SpacesAround", "  Lezione  ", "Lezione.rlcstudio"},
                    TitleCase{"Punctuation", "RLC: f/fris <1>?", "RLC_ f_fris _1__.rlcstudio"},
                    TitleCase{"WindowsReserved", "a\\b*c\"d|e", "a_b_c_d_e.rlcstudio"},
                    TitleCase{"Controls", "riga\nseconda\t", "riga_seconda_.rlcstudio"},
                    TitleCase{"RightToLeft", "דוגמה — prova", "דוגמה — prova.rlcstudio"}),
    [](const testing::TestParamInfo<TitleCase>& row) { return std::string(row.param.label); });

TEST(StudyOpenRefusal, QuotesTheFileAndTheReason)
{
    // The reason is passed without a full stop, because the sentence adds its own.
    EXPECT_EQ(StudyOpenRefusal("lezione.rlcstudio", "il file è vuoto"),
              "Non si può aprire lo studio lezione.rlcstudio: il file è vuoto.");
}

} // namespace
} // namespace rlc
