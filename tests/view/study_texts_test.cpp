#include "view/study_texts.h"

#include <gtest/gtest.h>

namespace rlc {
namespace {

struct NameCase {
    const char* fileName;
    const char* name;
};

class StudyNameOfFileTest : public testing::TestWithParam<NameCase> {};

TEST_P(StudyNameOfFileTest, DropsTheFolderAndTheLastExtension)
{
    EXPECT_EQ(StudyNameOfFile(GetParam().fileName), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Names, StudyNameOfFileTest,
                         testing::Values(NameCase{"lezione.rlcstudio", "lezione"},
                                         NameCase{"/home/anna/corso/lezione 3.rlcstudio", "lezione 3"},
                                         NameCase{"lab.v2.rlcstudio", "lab.v2"},
                                         NameCase{"senza_estensione", "senza_estensione"},
                                         NameCase{".rlcstudio", ""},
                                         NameCase{"dir.d/lezione", "lezione"},
                                         NameCase{"Circuiti — è così.rlcstudio", "Circuiti — è così"}));

TEST(StudyWindowTitle, NamesTheOpenStudyAndMarksItsChanges)
{
    EXPECT_EQ(StudyWindowTitle("Circuito RLC serie", "", false), "Circuito RLC serie");
    EXPECT_EQ(StudyWindowTitle("Circuito RLC serie", "", true), "Circuito RLC serie");
    EXPECT_EQ(StudyWindowTitle("Circuito RLC serie", "lezione", false), "Circuito RLC serie — lezione");
    EXPECT_EQ(StudyWindowTitle("Circuito RLC serie", "lezione", true), "Circuito RLC serie — lezione *");
}

struct TitleCase {
    const char* title;
    const char* fileName;
};

class StudyFileNameOfTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(StudyFileNameOfTitleTest, GivesANameEverySystemTakes)
{
    EXPECT_EQ(StudyFileNameOfTitle(GetParam().title), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, StudyFileNameOfTitleTest,
    testing::Values(TitleCase{"", "studio.rlcstudio"}, TitleCase{"   ", "studio.rlcstudio"},
                    TitleCase{"Lezione 3", "Lezione 3.rlcstudio"}, TitleCase{"  Lezione  ", "Lezione.rlcstudio"},
                    TitleCase{"RLC: f/fris <1>?", "RLC_ f_fris _1__.rlcstudio"},
                    TitleCase{"a\\b*c\"d|e", "a_b_c_d_e.rlcstudio"}, TitleCase{"riga\nseconda\t", "riga_seconda_.rlcstudio"},
                    TitleCase{"דוגמה — prova", "דוגמה — prova.rlcstudio"}));

TEST(StudyOpenRefusal, QuotesTheFileAndTheReason)
{
    EXPECT_EQ(StudyOpenRefusal("lezione.rlcstudio", "il file è vuoto"),
              "Non si può aprire lo studio lezione.rlcstudio: il file è vuoto.");
}

} // namespace
} // namespace rlc
