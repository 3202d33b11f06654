/*
 * Checks that a study survives being written as JSON and read back, and that files which are not a
 * readable study are refused with an exact Italian message. WriteStudy turns a Study into bytes;
 * ReadStudy returns an optional Study and, on refusal, leaves the reason in the StudyError handed
 * to it. The parameterised round trips start from builder functions, while the refusal cases pair
 * raw bytes with the message expected. The size tests hold both directions to the same limit, so
 * bytes too large to reopen are also reported as too large to save.
 */
#include "io/study_file.h"

#include <gtest/gtest.h>

#include <string>

namespace rlc {
namespace {

Study EveryKeySet()
{
    Study study;
    // Quantities stay as the text typed, so "4k7", "1.5 k" and "2u2" must come back with the same
    // spelling and not as converted numbers.
    study.fields = {.E = "5", .R = "4k7", .C = "2u2", .L = "10m", .f = "1.5 k", .N = "2000", .NP = "3"};
    study.title = "Esperienza 3: la risonanza";
    study.notes = "Misurare VR ai capi di 10 ohm.\nConfrontare con la curva.";
    study.resonance = {"100", "1k", "300"};
    study.view = {.traceVC = true, .traceVL = false, .traceE = true, .exactSolution = true, .commonScale = true,
                  .numberedAxes = true, .scope = true};
    // The lists under excluded and rows run in parallel, so the second flag marks the row at 159
    // Hz. The last row has two empty cells, which must come back as empty texts and not be
    // dropped.
    study.measurements = {.kind = "risonanza",
                          .columns = {"f [Hz]", "VR [mV]", "dVR [mV]"},
                          .rows = {{"100", "12,5", "0,5"}, {"159", "250", "2"}, {"200", "", ""}},
                          .excluded = {false, true, false},
                          .measuringResistor = "10",
                          .reading = "picco-picco",
                          .probeFactor = 10};
    study.fit = {.freeValues = {"R", "C"}, .result = {"R = 1.6600E+01 ± 1.2E-01 ohm", "chi2/gdl = 1.03"}};
    return study;
}

// Puts characters that need escaping or are easily lost into the texts: quotes, backslashes, a
// newline, a tab, direction marks, a zero-width space and Hebrew letters. The 10000 leading
// characters also make the notes long.
Study Unusual()
{
    Study study;
    study.title = "\"virgolette\", \\barre\\ e \u202Eal contrario\u202C";
    study.notes = std::string(10000, 'x') + "\n\t\u05E9\u05DC\u05D5\u05DD \u200B fine";
    study.fields.R = "25\u202E";
    return study;
}

struct RoundTripCase {
    const char* name;
    Study study;
};

class StudyRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// Writing the study a second time and comparing bytes shows that the output depends only on the
// study's content, so opening and saving a file unchanged leaves it as it was.
TEST_P(StudyRoundTrip, ReadsBackTheSameStudyAndWritesTheSameBytes)
{
    const std::string bytes = WriteStudy(GetParam().study);
    StudyError error;
    const auto read = ReadStudy(bytes, error);
    // Has to be an ASSERT, because the lines after it dereference the optional.
    ASSERT_TRUE(read.has_value()) << error.message;
    EXPECT_EQ(*read, GetParam().study);
    EXPECT_EQ(WriteStudy(*read), bytes);
}

INSTANTIATE_TEST_SUITE_P(Studies, StudyRoundTrip,
                         ::testing::Values(RoundTripCase{"NoneSet", Study{}}, RoundTripCase{"EveryKeySet", EveryKeySet()},
                                           RoundTripCase{"UnusualTexts", Unusual()}),
                         [](const auto& param) { return std::string(param.param.name); });

// Pins the layout byte for byte: two-space indent, a final newline and keys in byte order, which
// puts capitals before small letters ("R" before "f"). An untouched Study still writes its default
// field texts and an empty "tracce" list, but no entry for measurements or fit.
TEST(StudyFile, WritesTheDocumentedLayout)
{
    Study study;
    study.title = "Prova";
    EXPECT_EQ(WriteStudy(study), R"({
  "campi": {
    "C": "1e-5",
    "E": "10",
    "L": "0.1",
    "N": "1000",
    "NP": "10",
    "R": "25",
    "f": "159"
  },
  "formato": "rlcstudio",
  "note": "",
  "risonanza": {
    "a": "",
    "da": "",
    "punti": ""
  },
  "titolo": "Prova",
  "versione": "1.0",
  "vista": {
    "assi_numerati": false,
    "scala_comune": false,
    "soluzione_esatta": false,
    "tracce": [],
    "vista_oscilloscopio": false
  }
}
)");
}

// A higher minor version is accepted: 1.7 opens although the program writes 1.0. The unknown
// "colore" object is carried along and written back, yet the saved file declares 1.0 again.
TEST(StudyFile, KeepsTheKeysOfANewerMinorVersion)
{
    const std::string newer = R"({"formato": "rlcstudio", "versione": "1.7", "titolo": "T",
        "colore": {"sfondo": "nero"}, "campi": {"R": "50", "futuro": "x"}})";
    StudyError error;
    const auto read = ReadStudy(newer, error);
    ASSERT_TRUE(read.has_value()) << error.message;
    EXPECT_EQ(read->fields.R, "50");
    EXPECT_EQ(read->fields.E, "10"); // a field the file leaves out keeps the window's default text
    const std::string written = WriteStudy(*read);
    // The search text includes the line breaks and indent, so the unknown object must be laid out
    // like the known ones and not pasted back as it was read.
    EXPECT_NE(written.find("\"colore\": {\n    \"sfondo\": \"nero\"\n  }"), std::string::npos) << written;
    EXPECT_NE(written.find("\"versione\": \"1.0\""), std::string::npos);
}

// An empty string means the bytes may be saved. One byte over the limit is reported as 11 MB
// because the size is rounded up; rounding down would give a message saying that 10 MB exceeds 10
// MB.
TEST(StudyFile, RefusesToSaveWhatItWouldNotOpen)
{
    EXPECT_EQ(StudyTooLargeToSave(std::string(kStudyMaxBytes, ' ')), "");
    EXPECT_EQ(StudyTooLargeToSave(std::string(kStudyMaxBytes + 1, ' ')),
              "lo studio occuperebbe 11 MB, oltre i 10 MB che si possono riaprire: togliere righe dalla tabella delle "
              "misure o accorciare le note");
}

// "A file above 10 MB is refused": a study of exactly 10 MiB is still read, one byte more is not.
TEST(StudyFile, TenMebibytesAreReadAndNoMore)
{
    std::string bytes = R"({"formato": "rlcstudio", "versione": "1.0", "titolo": "T"})";
    // Blanks after the closing brace are valid JSON, so padding reaches the exact size without
    // changing the study. The limit is spelled out here and not taken from kStudyMaxBytes, so
    // changing the constant makes this test fail.
    bytes.resize(10u * 1024u * 1024u, ' ');
    StudyError error;
    const auto read = ReadStudy(bytes, error);
    ASSERT_TRUE(read.has_value()) << error.message;
    EXPECT_EQ(read->title, "T");
    bytes.push_back(' ');
    EXPECT_FALSE(ReadStudy(bytes, error).has_value());
}

struct BadFileCase {
    const char* name;
    // A std::string and not a C string, because the Binary case contains zero bytes and passes its
    // length, 10, explicitly.
    std::string bytes;
    std::string message;
};

class StudyBadFile : public ::testing::TestWithParam<BadFileCase> {};

// Compares the whole message, so a change of wording, of the position or of the path to the bad
// entry has to be repeated in the table.
TEST_P(StudyBadFile, IsRefusedWithWhatAndWhere)
{
    StudyError error;
    EXPECT_FALSE(ReadStudy(GetParam().bytes, error).has_value());
    EXPECT_EQ(error.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Files, StudyBadFile,
    ::testing::Values(
        BadFileCase{"Empty", "", "il file è vuoto"},
        BadFileCase{"NotJson", "E=10 R=25", "riga 1, colonna 1: il file non è JSON valido o è danneggiato"},
        BadFileCase{"Damaged", "{\n  \"formato\": \"rlcstudio\",\n  \"versione\": \"1.0\",\n  \"titolo\": \"ab",
                    "riga 4, colonna 16: il file non è JSON valido o è danneggiato"},
        BadFileCase{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0", 10),
                    "riga 1, colonna 1: il file non è JSON valido o è danneggiato"},
        BadFileCase{"NotAnObject", "[1, 2]", "il file non contiene un oggetto JSON"},
        BadFileCase{"OtherFormat", R"({"versione": "1.0"})",
                    "la voce «formato» non è \"rlcstudio\": non è uno studio di questo programma"},
        BadFileCase{"NewerMajor", R"({"formato": "rlcstudio", "versione": "2.0"})",
                    "lo studio è della versione 2.0, più recente di quella che questo programma legge (1.0): "
                    "aggiornare il programma"},
        BadFileCase{"NoVersion", R"({"formato": "rlcstudio", "versione": 1})", "la voce «versione» non è un testo"},
        BadFileCase{"FieldNotText", R"({"formato": "rlcstudio", "versione": "1.0", "campi": {"R": 25}})",
                    "la voce «campi.R» non è un testo"},
        BadFileCase{"RowNotText",
                    R"({"formato": "rlcstudio", "versione": "1.0", "misure": {"righe": [["1", "2"], ["3", 4]]}})",
                    "la voce «misure.righe[1][1]» non è un testo"},
        BadFileCase{"BadTrace", R"({"formato": "rlcstudio", "versione": "1.0", "vista": {"tracce": ["vR"]}})",
                    "la voce «vista.tracce» nomina «vR», che non è vC, vL o e"},
        // Kept as an unknown key, a few million levels would be copied and written back by recursion.
        BadFileCase{"NestedTooDeep",
                    R"({"formato": "rlcstudio", "versione": "1.1",)" "\n" R"( "x": )" + std::string(3'000'000, '[') +
                        std::string(3'000'000, ']') + "}",
                    "riga 2, colonna 70: le voci sono annidate più di 64 livelli: non è uno studio"},
        BadFileCase{"BracketsInTextsAreNoNesting",
                    R"({"formato": "rlcstudio", "versione": "1.0", "titolo": ")" + std::string(100, '[') + R"(\"", )"
                    R"("campi": {"R": 25}})",
                    "la voce «campi.R» non è un testo"},
        BadFileCase{"TooLarge", std::string(kStudyMaxBytes + 1, ' '),
                    "il file supera i 10 MB: uno studio contiene testi e una tabella di misure, non campioni"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace rlc
