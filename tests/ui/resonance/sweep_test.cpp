// Hostile texts in every field, through the real windows: each command ends in its result, one message, or a cancel.

#include "core/circuit_parameters.h"
#include "view/field_table.h"
#include "commands/commands.h"
#include "windows/main_window.h"
#include "windows/plot_window.h"
#include "plot/graph_drawing.h"
#include "simulation/simulation_state.h"
#include "window_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <string_view>
#include <vector>

using rlc::testing_support::FaultRecorder;
using rlc::testing_support::ProcessDeferredDeletes;

namespace {

// What a command may leave in the shared state, for telling "unchanged" from "replaced" and from a mixture.
struct Snapshot {
    // The circuit values the state was last run with. They are compared here for change, and later
    // against the parameters recorded in the open graph to see whether state and graph belong
    // together.
    rlc::CircuitParameters parameters;
    // With the default texts dt is (1/159)/1000 = 6.2893E-06 s. A command that fails after working
    // out a new step but before storing its results would show up here if it had already written
    // dt.
    double dt = 0.0;
    // Held by value and compared as a whole through its own equality, so one figure replaced
    // without the others already counts as a changed state.
    rlc::ResonanceFigures resonance;
    // The peak that the window and the expected outcomes show rounded. It is kept here at full
    // precision, so a change too small to alter the printed digits is still noticed.
    double iseriePicco = 0.0;
    // A copy of the samples, not a view. The command between two snapshots may overwrite or resize
    // the buffer, and a view would then compare the new samples with themselves.
    std::vector<double> iserie;

    // Copies everything at the moment of construction, so the place where a snapshot is declared
    // decides what it sees. Of the sample buffers only iserie is taken. The constructor is
    // explicit, so a state never turns into a snapshot by accident in a comparison.
    explicit Snapshot(const rlc::SimulationState& m)
        : parameters(m.parameters), dt(m.dt), resonance(m.resonance), iseriePicco(m.iseriePicco),
          iserie(m.buffers.iserie().begin(), m.buffers.iserie().end())
    {
    }

    // Exact equality with no tolerance. A command that leaves the state alone leaves the same
    // doubles behind, so even a difference in the last bit means that something was written.
    bool operator==(const Snapshot& o) const
    {
        // The vectors compare by length first and then element by element, so a resized buffer
        // counts as a change even if the old samples survive. By the rules of double, 0 equals -0,
        // while a NaN differs from itself: a NaN in a compared double makes two snapshots unequal
        // even if nothing was touched.
        return parameters == o.parameters && dt == o.dt && resonance == o.resonance && iseriePicco == o.iseriePicco &&
               iserie == o.iserie;
    }
};

// The values 0, 1 and 2 serve as indices into the button names and into the outcomes of a case, so
// the order here, there and in the table must change together. A command inserted in the middle
// would silently pair buttons with the wrong expectations.
enum class Command { Compute, SteadyState, Transient };

// Object names of the buttons on the main window, indexed by Command. The click looks them up by
// these names, so renaming a button in the window needs the same change here.
constexpr std::array<const char*, 3> kButtons = {"Command1", "Command2", "Command3"};

// The extremes sit at the edges of the two number types: 5e-324 is the smallest positive double,
// 1.7976931348623157e308 the largest, and 2147483647 the largest 32-bit integer. 2147483646 is the
// largest N for which N + 1 still fits. Some texts are odd but accepted: "\t7 " reads as 7 and
// "4k7" as 4700. In an integer field 5e-324 becomes 0, so N then fails as a division by zero. The
// order must match the rows of the table, field by field.
const char* const kHostileTexts[] = {
    "0", "-0", "-1", "5e-324", "2.2250738585072014e-308", "1.7976931348623157e308", "-1.7976931348623157e308",
    "1e400", "2147483647", "-2147483648", "2147483648", "2147483646", "3", "1,5", "abc", "", "   ", "\t7 ",
    "\xEF\xBC\x91\xEF\xBC\x92", /* fullwidth digits */ "\xC3\xA9", "1e-5 x", "nan", "inf", "0x10", "4k7", "1M",
};

// How every run that leaves the range of doubles ends its message.
#define DIVERGES                                                                                                      \
    " La simulazione diverge: i valori superano l'intervallo dei numeri double (dt troppo grande rispetto a R × C, "  \
    "oppure R negativa, o L e C negative)."

// What one hostile text in one field gives with the other fields at their defaults: for each command, its one fault
// message or, for the compute command, the three results as the window shows them, and, for a graph, the peak it
// leaves and how many slot peaks the drawing keeps.
struct Case {
    // Object name of the line edit that receives the text, such as Text7 for f. It is checked
    // against the field being swept, so a row in the wrong place fails before any command runs.
    const char* field;
    // The same bytes as the entry in the list of hostile texts, in UTF-8. They are repeated here
    // so that each row can be read alone, and the sweep checks that both agree.
    const char* text;
    // Indexed by Command. For Text7 = "3", dt = (1/3)/1000 = 3.3333E-04 s exceeds R × C = 25 ×
    // 1e-5 = 2.5000E-04 s, so the first two commands refuse to run. They ask for N ≥ 1334 because
    // 1/(3 × 2.5E-04) = 1333.3. The transient has no such refusal: it runs anyway and here reaches
    // a peak of 2.36E+58. In other rows it ends in an overflow message, written with the macro
    // above, which joins the text as a string literal.
    std::array<const char*, 3> outcomes; // compute, steady state, transient
};

// For outcomes the three commands share, mostly texts refused while a field is read, or a dt that
// cannot be computed because f or N is 0. The one pointer is repeated three times, which is enough
// because string literals live as long as the program. It is constexpr because the table that
// calls it is.
constexpr std::array<const char*, 3> Everywhere(const char* outcome) { return {outcome, outcome, outcome}; }

// In the order of the fields, then of the hostile texts.
constexpr Case kCases[] = {
    {"Text1", "0",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 0.00E+00",
      "iserie di picco 0.00E+00, 1 slot peaks",
      "iserie di picco 0.00E+00, 10 slot peaks"}},
    {"Text1", "-0",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 0.00E+00",
      "iserie di picco 0.00E+00, 1 slot peaks",
      "iserie di picco 0.00E+00, 10 slot peaks"}},
    {"Text1", "-1",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.61E-02",
      "iserie di picco 2.61E-02, 1 slot peaks",
      "iserie di picco 2.61E-02, 10 slot peaks"}},
    {"Text1", "5e-324",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 0.00E+00",
      "iserie di picco 0.00E+00, 1 slot peaks",
      "iserie di picco 0.00E+00, 10 slot peaks"}},
    {"Text1", "2.2250738585072014e-308",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 5.81E-310",
      "iserie di picco 5.81E-310, 1 slot peaks",
      "iserie di picco 5.81E-310, 10 slot peaks"}},
    {"Text1", "1.7976931348623157e308",
     Everywhere("Overflow nel periodo 1, campione 272, nel calcolo di vC[273] = (dt × iserie[272]) / C + vC[272]."
                DIVERGES)},
    {"Text1", "-1.7976931348623157e308",
     Everywhere("Overflow nel periodo 1, campione 272, nel calcolo di vC[273] = (dt × iserie[272]) / C + vC[272]."
                DIVERGES)},
    {"Text1", "1e400",
     Everywhere("Overflow nel campo E: \"1e400\" supera il massimo numero rappresentabile (circa 1.8E+308).")},
    {"Text1", "2147483647",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 5.60E+07",
      "iserie di picco 5.60E+07, 1 slot peaks",
      "iserie di picco 5.60E+07, 10 slot peaks"}},
    {"Text1", "-2147483648",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 5.60E+07",
      "iserie di picco 5.60E+07, 1 slot peaks",
      "iserie di picco 5.60E+07, 10 slot peaks"}},
    {"Text1", "2147483648",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 5.60E+07",
      "iserie di picco 5.60E+07, 1 slot peaks",
      "iserie di picco 5.60E+07, 10 slot peaks"}},
    {"Text1", "2147483646",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 5.60E+07",
      "iserie di picco 5.60E+07, 1 slot peaks",
      "iserie di picco 5.60E+07, 10 slot peaks"}},
    {"Text1", "3",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 7.83E-02",
      "iserie di picco 7.83E-02, 1 slot peaks",
      "iserie di picco 7.83E-02, 10 slot peaks"}},
    {"Text1", "1,5",
     Everywhere("Numero non valido nel campo E: \"1,5\" contiene una virgola: usare il punto come separatore "
                "decimale (per esempio 0.1, non 0,1).")},
    {"Text1", "abc",
     Everywhere("Numero non valido nel campo E: \"abc\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text1", "",
     Everywhere("Numero non valido nel campo E: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text1", "   ",
     Everywhere("Numero non valido nel campo E: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text1", "\t7 ",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 1.83E-01",
      "iserie di picco 1.83E-01, 1 slot peaks",
      "iserie di picco 1.83E-01, 10 slot peaks"}},
    {"Text1", "\xEF\xBC\x91\xEF\xBC\x92",
     Everywhere("Numero non valido nel campo E: \"１２\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text1", "\xC3\xA9",
     Everywhere("Numero non valido nel campo E: \"é\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o "
                "4k7.")},
    {"Text1", "1e-5 x",
     Everywhere("Numero non valido nel campo E: \"1e-5 x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text1", "nan",
     Everywhere("Numero non valido nel campo E: \"nan\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text1", "inf",
     Everywhere("Numero non valido nel campo E: \"inf\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text1", "0x10",
     Everywhere("Numero non valido nel campo E: \"0x10\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text1", "4k7",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 1.23E+02",
      "iserie di picco 1.23E+02, 1 slot peaks",
      "iserie di picco 1.23E+02, 10 slot peaks"}},
    {"Text1", "1M",
     Everywhere("Numero non valido nel campo E: \"1M\": il prefisso M è ambiguo. Scrivere m per milli (1e-3) o "
                "meg per mega (1e6).")},
    {"Text2", "0",
     {"Divisione per zero nel calcolo di Qris = 2π·fris·L/R. Il campo R vale 0. (fris = 159.1549430918955, L = 0.1, "
      "R = 0)",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R = 0 nulla smorza la "
      "corrente: ogni passo amplifica l'oscillazione, per quanto piccolo sia dt.",
      "iserie di picco 2.21E+00, 10 slot peaks"}},
    {"Text2", "-0",
     {"Divisione per zero nel calcolo di Qris = 2π·fris·L/R. Il campo R vale 0. (fris = 159.1549430918955, L = 0.1, "
      "R = -0)",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R = 0 nulla smorza la "
      "corrente: ogni passo amplifica l'oscillazione, per quanto piccolo sia dt.",
      "iserie di picco 2.21E+00, 10 slot peaks"}},
    {"Text2", "-1",
     {"Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R negativa la "
      "resistenza cede energia invece di dissiparla, e ogni passo amplifica la corrente.",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R negativa la "
      "resistenza cede energia invece di dissiparla, e ogni passo amplifica la corrente.",
      "iserie di picco 2.61E+00, 10 slot peaks"}},
    {"Text2", "5e-324",
     {"Overflow nel calcolo di Qris = 2π·fris·L/R. (fris = 159.1549430918955, L = 0.1, R = 5e-324)",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C = 0.0000E+00 s, e nemmeno N = "
      "2147483647, il più grande, rende stabile la simulazione.",
      "iserie di picco 2.21E+00, 10 slot peaks"}},
    {"Text2", "2.2250738585072014e-308",
     {"Overflow nel calcolo di Qris = 2π·fris·L/R. (fris = 159.1549430918955, L = 0.1, R = 2.2250738585072014e-308)",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C = 2.2251E-313 s, e nemmeno N = "
      "2147483647, il più grande, rende stabile la simulazione.",
      "iserie di picco 2.21E+00, 10 slot peaks"}},
    {"Text2", "1.7976931348623157e308",
     {"Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "0.0000E+00 s, il limite di un circuito sovrasmorzato, e nemmeno N = 2147483647, il più grande, rende stabile "
      "la simulazione.",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "0.0000E+00 s, il limite di un circuito sovrasmorzato, e nemmeno N = 2147483647, il più grande, rende stabile "
      "la simulazione.",
      "Overflow nel periodo 1, campione 3, nel calcolo di vL[3] = (e[3] - vC[3]) - R × iserie[3]." DIVERGES}},
    {"Text2", "-1.7976931348623157e308",
     {"Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R negativa la "
      "resistenza cede energia invece di dissiparla, e ogni passo amplifica la corrente.",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R negativa la "
      "resistenza cede energia invece di dissiparla, e ogni passo amplifica la corrente.",
      "Overflow nel periodo 1, campione 3, nel calcolo di vL[3] = (e[3] - vC[3]) - R × iserie[3]." DIVERGES}},
    {"Text2", "1e400",
     Everywhere("Overflow nel campo R: \"1e400\" supera il massimo numero rappresentabile (circa 1.8E+308).")},
    {"Text2", "2147483647",
     {"Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "9.3132E-11 s, il limite di un circuito sovrasmorzato: ogni passo amplifica la corrente invece di smorzarla e "
      "la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 67530933.",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "9.3132E-11 s, il limite di un circuito sovrasmorzato: ogni passo amplifica la corrente invece di smorzarla e "
      "la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 67530933.",
      "Overflow nel periodo 1, campione 61, nel calcolo di vL[61] = (e[61] - vC[61]) - R × iserie[61]." DIVERGES}},
    {"Text2", "-2147483648",
     {"Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R negativa la "
      "resistenza cede energia invece di dissiparla, e ogni passo amplifica la corrente.",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con R negativa la "
      "resistenza cede energia invece di dissiparla, e ogni passo amplifica la corrente.",
      "Overflow nel periodo 1, campione 61, nel calcolo di vL[61] = (e[61] - vC[61]) - R × iserie[61]." DIVERGES}},
    {"Text2", "2147483648",
     {"Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "9.3132E-11 s, il limite di un circuito sovrasmorzato: ogni passo amplifica la corrente invece di smorzarla e "
      "la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 67530933.",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "9.3132E-11 s, il limite di un circuito sovrasmorzato: ogni passo amplifica la corrente invece di smorzarla e "
      "la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 67530933.",
      "Overflow nel periodo 1, campione 61, nel calcolo di vL[61] = (e[61] - vC[61]) - R × iserie[61]." DIVERGES}},
    {"Text2", "2147483646",
     {"Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "9.3132E-11 s, il limite di un circuito sovrasmorzato: ogni passo amplifica la corrente invece di smorzarla e "
      "la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 67530933.",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "9.3132E-11 s, il limite di un circuito sovrasmorzato: ogni passo amplifica la corrente invece di smorzarla e "
      "la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 67530933.",
      "Overflow nel periodo 1, campione 61, nel calcolo di vL[61] = (e[61] - vC[61]) - R × iserie[61]." DIVERGES}},
    {"Text2", "3",
     {"Qris 3.33E+01, fris 1.5915E+02, iserie di picco 2.67E+00",
      "iserie di picco 2.67E+00, 1 slot peaks",
      "iserie di picco 1.41E+00, 10 slot peaks"}},
    {"Text2", "1,5",
     Everywhere("Numero non valido nel campo R: \"1,5\" contiene una virgola: usare il punto come separatore "
                "decimale (per esempio 0.1, non 0,1).")},
    {"Text2", "abc",
     Everywhere("Numero non valido nel campo R: \"abc\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text2", "",
     Everywhere("Numero non valido nel campo R: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text2", "   ",
     Everywhere("Numero non valido nel campo R: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text2", "\t7 ",
     {"Qris 1.43E+01, fris 1.5915E+02, iserie di picco 9.98E-01",
      "iserie di picco 9.98E-01, 1 slot peaks",
      "iserie di picco 8.64E-01, 10 slot peaks"}},
    {"Text2", "\xEF\xBC\x91\xEF\xBC\x92",
     Everywhere("Numero non valido nel campo R: \"１２\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text2", "\xC3\xA9",
     Everywhere("Numero non valido nel campo R: \"é\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o "
                "4k7.")},
    {"Text2", "1e-5 x",
     Everywhere("Numero non valido nel campo R: \"1e-5 x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text2", "nan",
     Everywhere("Numero non valido nel campo R: \"nan\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text2", "inf",
     Everywhere("Numero non valido nel campo R: \"inf\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text2", "0x10",
     Everywhere("Numero non valido nel campo R: \"0x10\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text2", "4k7",
     {"Qris 2.13E-02, fris 1.5915E+02, iserie di picco 1.10E-03",
      "iserie di picco 1.10E-03, 1 slot peaks",
      "iserie di picco 1.40E-03, 10 slot peaks"}},
    {"Text2", "1M",
     Everywhere("Numero non valido nel campo R: \"1M\": il prefisso M è ambiguo. Scrivere m per milli (1e-3) o "
                "meg per mega (1e6).")},
    {"Text3", "0",
     {"Divisione per zero nel calcolo di fris = 1/(2π·√(L·C)): L × C vale 0. (L = 0.1, C = 0)",
      "Operazione non valida nel periodo 1, campione 1, nel calcolo di vC[2] = (dt × iserie[1]) / C + "
      "vC[1]. Il campo C vale 0.",
      "Operazione non valida nel periodo 1, campione 1, nel calcolo di vC[2] = (dt × iserie[1]) / C + "
      "vC[1]. Il campo C vale 0."}},
    {"Text3", "-0",
     {"Divisione per zero nel calcolo di fris = 1/(2π·√(L·C)): L × C vale 0. (L = 0.1, C = -0)",
      "Operazione non valida nel periodo 1, campione 1, nel calcolo di vC[2] = (dt × iserie[1]) / C + "
      "vC[1]. Il campo C vale 0.",
      "Operazione non valida nel periodo 1, campione 1, nel calcolo di vC[2] = (dt × iserie[1]) / C + "
      "vC[1]. Il campo C vale 0."}},
    {"Text3", "-1",
     {"Argomento non valido nel calcolo di fris = 1/(2π·√(L·C)): la radice quadrata di L × C non esiste, perché L × "
      "C è negativo. (L = 0.1, C = -1)",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché L e C hanno segni opposti: "
      "la tensione del condensatore spinge la corrente nel verso in cui già scorre, e ogni passo la amplifica.",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "5e-324",
     {"Divisione per zero nel calcolo di fris = 1/(2π·√(L·C)): L × C vale 0. (L = 0.1, C = 5e-324)",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C = 1.2352E-322 s, e nemmeno N = "
      "2147483647, il più grande, rende stabile la simulazione.",
      "Overflow nel periodo 1, campione 2, nel calcolo di vC[3] = (dt × iserie[2]) / C + vC[2]." DIVERGES}},
    {"Text3", "2.2250738585072014e-308",
     {"Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C = 5.5627E-307 s, e nemmeno N = "
      "2147483647, il più grande, rende stabile la simulazione.",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C = 5.5627E-307 s, e nemmeno N = "
      "2147483647, il più grande, rende stabile la simulazione.",
      "Overflow nel periodo 1, campione 4, nel calcolo di vC[5] = (dt × iserie[4]) / C + vC[4]." DIVERGES}},
    {"Text3", "1.7976931348623157e308",
     {"Qris 9.43E-157, fris 3.7537E-155, iserie di picco 2.75E-01",
      "iserie di picco 2.75E-01, 1 slot peaks",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "-1.7976931348623157e308",
     {"Argomento non valido nel calcolo di fris = 1/(2π·√(L·C)): la radice quadrata di L × C non esiste, perché L × "
      "C è negativo. (L = 0.1, C = -1.7976931348623157e+308)",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché L e C hanno segni opposti: "
      "la tensione del condensatore spinge la corrente nel verso in cui già scorre, e ogni passo la amplifica.",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "1e400",
     Everywhere("Overflow nel campo C: \"1e400\" supera il massimo numero rappresentabile (circa 1.8E+308).")},
    {"Text3", "2147483647",
     {"Qris 2.73E-07, fris 1.0861E-05, iserie di picco 2.75E-01",
      "iserie di picco 2.75E-01, 1 slot peaks",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "-2147483648",
     {"Argomento non valido nel calcolo di fris = 1/(2π·√(L·C)): la radice quadrata di L × C non esiste, perché L × "
      "C è negativo. (L = 0.1, C = -2147483648)",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché L e C hanno segni opposti: "
      "la tensione del condensatore spinge la corrente nel verso in cui già scorre, e ogni passo la amplifica.",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "2147483648",
     {"Qris 2.73E-07, fris 1.0861E-05, iserie di picco 2.75E-01",
      "iserie di picco 2.75E-01, 1 slot peaks",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "2147483646",
     {"Qris 2.73E-07, fris 1.0861E-05, iserie di picco 2.75E-01",
      "iserie di picco 2.75E-01, 1 slot peaks",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "3",
     {"Qris 7.30E-03, fris 2.9058E-01, iserie di picco 2.59E-01",
      "iserie di picco 2.59E-01, 1 slot peaks",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "1,5",
     Everywhere("Numero non valido nel campo C: \"1,5\" contiene una virgola: usare il punto come separatore "
                "decimale (per esempio 0.1, non 0,1).")},
    {"Text3", "abc",
     Everywhere("Numero non valido nel campo C: \"abc\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text3", "",
     Everywhere("Numero non valido nel campo C: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text3", "   ",
     Everywhere("Numero non valido nel campo C: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text3", "\t7 ",
     {"Qris 4.78E-03, fris 1.9023E-01, iserie di picco 2.68E-01",
      "iserie di picco 2.68E-01, 1 slot peaks",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "\xEF\xBC\x91\xEF\xBC\x92",
     Everywhere("Numero non valido nel campo C: \"１２\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text3", "\xC3\xA9",
     Everywhere("Numero non valido nel campo C: \"é\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o "
                "4k7.")},
    {"Text3", "1e-5 x",
     Everywhere("Numero non valido nel campo C: \"1e-5 x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text3", "nan",
     Everywhere("Numero non valido nel campo C: \"nan\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text3", "inf",
     Everywhere("Numero non valido nel campo C: \"inf\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text3", "0x10",
     Everywhere("Numero non valido nel campo C: \"0x10\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text3", "4k7",
     {"Qris 1.85E-04, fris 7.3413E-03, iserie di picco 2.75E-01",
      "iserie di picco 2.75E-01, 1 slot peaks",
      "iserie di picco 2.75E-01, 10 slot peaks"}},
    {"Text3", "1M",
     Everywhere("Numero non valido nel campo C: \"1M\": il prefisso M è ambiguo. Scrivere m per milli (1e-3) o "
                "meg per mega (1e6).")},
    {"Text6", "0",
     {"Divisione per zero nel calcolo di fris = 1/(2π·√(L·C)): L × C vale 0. (L = 0, C = 1e-05)",
      "Divisione per zero nel periodo 1, campione 1, nel calcolo di iserie[2] = (dt × vL[1]) / L + "
      "iserie[1]. Il campo L vale 0.",
      "Divisione per zero nel periodo 1, campione 1, nel calcolo di iserie[2] = (dt × vL[1]) / L + "
      "iserie[1]. Il campo L vale 0."}},
    {"Text6", "-0",
     {"Divisione per zero nel calcolo di fris = 1/(2π·√(L·C)): L × C vale 0. (L = -0, C = 1e-05)",
      "Divisione per zero nel periodo 1, campione 1, nel calcolo di iserie[2] = (dt × vL[1]) / L + "
      "iserie[1]. Il campo L vale 0.",
      "Divisione per zero nel periodo 1, campione 1, nel calcolo di iserie[2] = (dt × vL[1]) / L + "
      "iserie[1]. Il campo L vale 0."}},
    {"Text6", "-1",
     {"Argomento non valido nel calcolo di fris = 1/(2π·√(L·C)): la radice quadrata di L × C non esiste, perché L × "
      "C è negativo. (L = -1, C = 1e-05)",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché L e C hanno segni opposti: "
      "la tensione del condensatore spinge la corrente nel verso in cui già scorre, e ogni passo la amplifica.",
      "iserie di picco 1.06E+07, 10 slot peaks"}},
    {"Text6", "5e-324",
     {"Divisione per zero nel calcolo di fris = 1/(2π·√(L·C)): L × C vale 0. (L = 5e-324, C = 1e-05)",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "0.0000E+00 s, il limite di un circuito sovrasmorzato, e nemmeno N = 2147483647, il più grande, rende stabile "
      "la simulazione.",
      "Overflow nel periodo 1, campione 1, nel calcolo di iserie[2] = (dt × vL[1]) / L + iserie[1]." DIVERGES}},
    {"Text6", "2.2250738585072014e-308",
     {"Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "1.7801E-309 s, il limite di un circuito sovrasmorzato, e nemmeno N = 2147483647, il più grande, rende stabile "
      "la simulazione.",
      "Simulazione instabile con N = 1000: il passo dt = 6.2893E-06 s supera R × C − √((R × C)² − 4 × L × C) = "
      "1.7801E-309 s, il limite di un circuito sovrasmorzato, e nemmeno N = 2147483647, il più grande, rende stabile "
      "la simulazione.",
      "Overflow nel periodo 1, campione 2, nel calcolo di iserie[3] = (dt × vL[2]) / L + iserie[2]." DIVERGES}},
    {"Text6", "1.7976931348623157e308",
     {"Qris 1.70E+155, fris 3.7537E-153, iserie di picco 1.75E-307",
      "iserie di picco 1.75E-307, 1 slot peaks",
      "iserie di picco 1.75E-309, 10 slot peaks"}},
    {"Text6", "-1.7976931348623157e308",
     {"Argomento non valido nel calcolo di fris = 1/(2π·√(L·C)): la radice quadrata di L × C non esiste, perché L × "
      "C è negativo. (L = -1.7976931348623157e+308, C = 1e-05)",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché L e C hanno segni opposti: "
      "la tensione del condensatore spinge la corrente nel verso in cui già scorre, e ogni passo la amplifica.",
      "iserie di picco 1.75E-309, 10 slot peaks"}},
    {"Text6", "1e400",
     Everywhere("Overflow nel campo L: \"1e400\" supera il massimo numero rappresentabile (circa 1.8E+308).")},
    {"Text6", "2147483647",
     {"Qris 5.86E+05, fris 1.0861E-03, iserie di picco 1.46E-08",
      "iserie di picco 1.46E-08, 1 slot peaks",
      "iserie di picco 1.46E-10, 10 slot peaks"}},
    {"Text6", "-2147483648",
     {"Argomento non valido nel calcolo di fris = 1/(2π·√(L·C)): la radice quadrata di L × C non esiste, perché L × "
      "C è negativo. (L = -2147483648, C = 1e-05)",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché L e C hanno segni opposti: "
      "la tensione del condensatore spinge la corrente nel verso in cui già scorre, e ogni passo la amplifica.",
      "iserie di picco 1.46E-10, 10 slot peaks"}},
    {"Text6", "2147483648",
     {"Qris 5.86E+05, fris 1.0861E-03, iserie di picco 1.46E-08",
      "iserie di picco 1.46E-08, 1 slot peaks",
      "iserie di picco 1.46E-10, 10 slot peaks"}},
    {"Text6", "2147483646",
     {"Qris 5.86E+05, fris 1.0861E-03, iserie di picco 1.46E-08",
      "iserie di picco 1.46E-08, 1 slot peaks",
      "iserie di picco 1.46E-10, 10 slot peaks"}},
    {"Text6", "3",
     {"Qris 2.19E+01, fris 2.9058E+01, iserie di picco 2.69E-03",
      "iserie di picco 2.69E-03, 1 slot peaks",
      "iserie di picco 9.62E-03, 10 slot peaks"}},
    {"Text6", "1,5",
     Everywhere("Numero non valido nel campo L: \"1,5\" contiene una virgola: usare il punto come separatore "
                "decimale (per esempio 0.1, non 0,1).")},
    {"Text6", "abc",
     Everywhere("Numero non valido nel campo L: \"abc\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text6", "",
     Everywhere("Numero non valido nel campo L: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text6", "   ",
     Everywhere("Numero non valido nel campo L: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text6", "\t7 ",
     {"Qris 3.35E+01, fris 1.9023E+01, iserie di picco 1.13E-03",
      "iserie di picco 1.13E-03, 1 slot peaks",
      "iserie di picco 5.83E-03, 10 slot peaks"}},
    {"Text6", "\xEF\xBC\x91\xEF\xBC\x92",
     Everywhere("Numero non valido nel campo L: \"１２\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text6", "\xC3\xA9",
     Everywhere("Numero non valido nel campo L: \"é\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o "
                "4k7.")},
    {"Text6", "1e-5 x",
     Everywhere("Numero non valido nel campo L: \"1e-5 x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text6", "nan",
     Everywhere("Numero non valido nel campo L: \"nan\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text6", "inf",
     Everywhere("Numero non valido nel campo L: \"inf\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text6", "0x10",
     Everywhere("Numero non valido nel campo L: \"0x10\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text6", "4k7",
     {"Qris 8.67E+02, fris 7.3413E-01, iserie di picco 1.45E-04",
      "iserie di picco 1.45E-04, 1 slot peaks",
      "iserie di picco 6.59E-05, 10 slot peaks"}},
    {"Text6", "1M",
     Everywhere("Numero non valido nel campo L: \"1M\": il prefisso M è ambiguo. Scrivere m per milli (1e-3) o "
                "meg per mega (1e6).")},
    {"Text7", "0",
     Everywhere("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo f vale 0. (f = 0, N = 1000)")},
    {"Text7", "-0",
     Everywhere("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo f vale 0. (f = -0, N = 1000)")},
    {"Text7", "-1",
     {"Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con f negativa il passo dt "
      "è negativo: la simulazione procede a ritroso nel tempo, dove lo smorzamento di R diventa amplificazione.",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con f negativa il passo dt "
      "è negativo: la simulazione procede a ritroso nel tempo, dove lo smorzamento di R diventa amplificazione.",
      "Overflow nel periodo 2, campione 749, nel calcolo di vC[750] = (dt × iserie[749]) / C + vC[749]." DIVERGES}},
    {"Text7", "5e-324",
     Everywhere("Overflow nel calcolo di dt = (1/f)/N. (f = 5e-324, N = 1000)")},
    {"Text7", "2.2250738585072014e-308",
     {"Simulazione instabile con N = 1000: il passo dt = 4.4942E+304 s supera R × C = 2.5000E-04 s, e nemmeno N = "
      "2147483647, il più grande, rende stabile la simulazione.",
      "Simulazione instabile con N = 1000: il passo dt = 4.4942E+304 s supera R × C = 2.5000E-04 s, e nemmeno N = "
      "2147483647, il più grande, rende stabile la simulazione.",
      "Overflow nel periodo 1, campione 2, nel calcolo di vC[3] = (dt × iserie[2]) / C + vC[2]." DIVERGES}},
    {"Text7", "1.7976931348623157e308",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.78E-304",
      "iserie di picco 2.78E-304, 1 slot peaks",
      "iserie di picco 2.78E-306, 10 slot peaks"}},
    {"Text7", "-1.7976931348623157e308",
     {"Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con f negativa il passo dt "
      "è negativo: la simulazione procede a ritroso nel tempo, dove lo smorzamento di R diventa amplificazione.",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con f negativa il passo dt "
      "è negativo: la simulazione procede a ritroso nel tempo, dove lo smorzamento di R diventa amplificazione.",
      "iserie di picco 2.78E-306, 10 slot peaks"}},
    {"Text7", "1e400",
     Everywhere("Overflow nel campo f: \"1e400\" supera il massimo numero rappresentabile (circa 1.8E+308).")},
    {"Text7", "2147483647",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.32E-05",
      "iserie di picco 2.32E-05, 1 slot peaks",
      "iserie di picco 2.32E-07, 10 slot peaks"}},
    {"Text7", "-2147483648",
     {"Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con f negativa il passo dt "
      "è negativo: la simulazione procede a ritroso nel tempo, dove lo smorzamento di R diventa amplificazione.",
      "Simulazione instabile con N = 1000: nessun N rende stabile la simulazione, perché con f negativa il passo dt "
      "è negativo: la simulazione procede a ritroso nel tempo, dove lo smorzamento di R diventa amplificazione.",
      "iserie di picco 2.32E-07, 10 slot peaks"}},
    {"Text7", "2147483648",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.32E-05",
      "iserie di picco 2.32E-05, 1 slot peaks",
      "iserie di picco 2.32E-07, 10 slot peaks"}},
    {"Text7", "2147483646",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.32E-05",
      "iserie di picco 2.32E-05, 1 slot peaks",
      "iserie di picco 2.32E-07, 10 slot peaks"}},
    {"Text7", "3",
     {"Simulazione instabile con N = 1000: il passo dt = 3.3333E-04 s supera R × C = 2.5000E-04 s: ogni passo "
      "amplifica la corrente invece di smorzarla e la simulazione cresce senza limite, qualunque sia NP; usare N ≥ "
      "1334.",
      "Simulazione instabile con N = 1000: il passo dt = 3.3333E-04 s supera R × C = 2.5000E-04 s: ogni passo "
      "amplifica la corrente invece di smorzarla e la simulazione cresce senza limite, qualunque sia NP; usare N ≥ "
      "1334.",
      "iserie di picco 2.36E+58, 10 slot peaks"}},
    {"Text7", "1,5",
     Everywhere("Numero non valido nel campo f: \"1,5\" contiene una virgola: usare il punto come separatore "
                "decimale (per esempio 0.1, non 0,1).")},
    {"Text7", "abc",
     Everywhere("Numero non valido nel campo f: \"abc\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text7", "",
     Everywhere("Numero non valido nel campo f: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text7", "   ",
     Everywhere("Numero non valido nel campo f: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text7", "\t7 ",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 9.41E-02",
      "iserie di picco 9.41E-02, 1 slot peaks",
      "iserie di picco 9.41E-02, 10 slot peaks"}},
    {"Text7", "\xEF\xBC\x91\xEF\xBC\x92",
     Everywhere("Numero non valido nel campo f: \"１２\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text7", "\xC3\xA9",
     Everywhere("Numero non valido nel campo f: \"é\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o "
                "4k7.")},
    {"Text7", "1e-5 x",
     Everywhere("Numero non valido nel campo f: \"1e-5 x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text7", "nan",
     Everywhere("Numero non valido nel campo f: \"nan\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text7", "inf",
     Everywhere("Numero non valido nel campo f: \"inf\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text7", "0x10",
     Everywhere("Numero non valido nel campo f: \"0x10\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text7", "4k7",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.66E-03",
      "iserie di picco 2.66E-03, 1 slot peaks",
      "iserie di picco 3.72E-02, 10 slot peaks"}},
    {"Text7", "1M",
     Everywhere("Numero non valido nel campo f: \"1M\": il prefisso M è ambiguo. Scrivere m per milli (1e-3) o "
                "meg per mega (1e6).")},
    {"Text4", "0",
     Everywhere("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo N vale 0. (f = 159, N = 0)")},
    {"Text4", "-0",
     Everywhere("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo N vale 0. (f = 159, N = 0)")},
    {"Text4", "-1",
     Everywhere("Indice fuori dall'intervallo nel periodo 1: iserie[-1] non esiste, gli indici vanno da 0 a 0 (N "
                "= -1).")},
    {"Text4", "5e-324",
     Everywhere("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo N vale 0. (f = 159, N = 0)")},
    {"Text4", "2.2250738585072014e-308",
     Everywhere("Divisione per zero nel calcolo di dt = (1/f)/N. Il campo N vale 0. (f = 159, N = 0)")},
    {"Text4", "1.7976931348623157e308",
     Everywhere("Overflow nel campo N: \"1.7976931348623157e308\" non è un intero a 32 bit (da -2147483648 a "
                "2147483647).")},
    {"Text4", "-1.7976931348623157e308",
     Everywhere("Overflow nel campo N: \"-1.7976931348623157e308\" non è un intero a 32 bit (da -2147483648 a "
                "2147483647).")},
    {"Text4", "1e400",
     Everywhere("Overflow nel campo N: \"1e400\" supera il massimo numero rappresentabile (circa 1.8E+308).")},
    {"Text4", "2147483647",
     Everywhere("Overflow nel calcolo di N + 1, l'ultimo indice dei vettori dei campioni (N = 2147483647).")},
    {"Text4", "-2147483648",
     Everywhere("Argomento non valido nel ridimensionamento dei vettori dei campioni: gli indici da 0 a N + 1 = "
                "-2147483647 non formano un intervallo (N = -2147483648).")},
    {"Text4", "2147483648",
     Everywhere("Overflow nel campo N: \"2147483648\" non è un intero a 32 bit (da -2147483648 a 2147483647).")},
    {"Text4", "2147483646",
     {"Memoria insufficiente per i vettori dei campioni: servono 65536 MiB, se ne possono usare al più 384 MiB, i "
      "tre quarti dei 512 MiB disponibili (N = 2147483646). Ridurre N.",
      "Memoria insufficiente per il grafico, cioè i vettori dei campioni, i picchi, le linee del disegno e quanto "
      "serve per esportarlo: servono 131073 MiB, se ne possono usare al più 384 MiB, i tre quarti dei 512 MiB "
      "disponibili (N = 2147483646, NP = 10). Ridurre N o NP.",
      "Memoria insufficiente per il grafico, cioè i vettori dei campioni, i picchi, le linee del disegno e quanto "
      "serve per esportarlo: servono 65537 MiB, se ne possono usare al più 384 MiB, i tre quarti dei 512 MiB "
      "disponibili (N = 2147483646, NP = 10). Ridurre N o NP."}},
    {"Text4", "3",
     {"Simulazione instabile con N = 3: il passo dt = 2.0964E-03 s supera R × C = 2.5000E-04 s: ogni passo amplifica "
      "la corrente invece di smorzarla e la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 26.",
      "Simulazione instabile con N = 3: il passo dt = 2.0964E-03 s supera R × C = 2.5000E-04 s: ogni passo amplifica "
      "la corrente invece di smorzarla e la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 26.",
      "iserie di picco 2.76E+05, 10 slot peaks"}},
    {"Text4", "1,5",
     Everywhere("Numero non valido nel campo N: \"1,5\" contiene una virgola: usare il punto come separatore "
                "decimale (per esempio 0.1, non 0,1).")},
    {"Text4", "abc",
     Everywhere("Numero non valido nel campo N: \"abc\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text4", "",
     Everywhere("Numero non valido nel campo N: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text4", "   ",
     Everywhere("Numero non valido nel campo N: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text4", "\t7 ",
     {"Simulazione instabile con N = 7: il passo dt = 8.9847E-04 s supera R × C = 2.5000E-04 s: ogni passo amplifica "
      "la corrente invece di smorzarla e la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 26.",
      "Simulazione instabile con N = 7: il passo dt = 8.9847E-04 s supera R × C = 2.5000E-04 s: ogni passo amplifica "
      "la corrente invece di smorzarla e la simulazione cresce senza limite, qualunque sia NP; usare N ≥ 26.",
      "iserie di picco 7.74E+04, 10 slot peaks"}},
    {"Text4", "\xEF\xBC\x91\xEF\xBC\x92",
     Everywhere("Numero non valido nel campo N: \"１２\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text4", "\xC3\xA9",
     Everywhere("Numero non valido nel campo N: \"é\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m o "
                "4k7.")},
    {"Text4", "1e-5 x",
     Everywhere("Numero non valido nel campo N: \"1e-5 x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text4", "nan",
     Everywhere("Numero non valido nel campo N: \"nan\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text4", "inf",
     Everywhere("Numero non valido nel campo N: \"inf\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text4", "0x10",
     Everywhere("Numero non valido nel campo N: \"0x10\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text4", "4k7",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.56E-01",
      "iserie di picco 2.56E-01, 1 slot peaks",
      "iserie di picco 2.56E-01, 10 slot peaks"}},
    {"Text4", "1M",
     Everywhere("Numero non valido nel campo N: \"1M\": il prefisso M è ambiguo. Scrivere m per milli (1e-3) o "
                "meg per mega (1e6).")},
    {"Text8", "0",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 0.00E+00",
      "iserie di picco 0.00E+00, 0 slot peaks",
      "iserie di picco 0.00E+00, 0 slot peaks"}},
    {"Text8", "-0",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 0.00E+00",
      "iserie di picco 0.00E+00, 0 slot peaks",
      "iserie di picco 0.00E+00, 0 slot peaks"}},
    {"Text8", "-1",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 0.00E+00",
      "iserie di picco 0.00E+00, 0 slot peaks",
      "iserie di picco 0.00E+00, 0 slot peaks"}},
    {"Text8", "5e-324",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 0.00E+00",
      "iserie di picco 0.00E+00, 0 slot peaks",
      "iserie di picco 0.00E+00, 0 slot peaks"}},
    {"Text8", "2.2250738585072014e-308",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 0.00E+00",
      "iserie di picco 0.00E+00, 0 slot peaks",
      "iserie di picco 0.00E+00, 0 slot peaks"}},
    {"Text8", "1.7976931348623157e308",
     Everywhere("Overflow nel campo NP: \"1.7976931348623157e308\" non è un intero a 32 bit (da -2147483648 a "
                "2147483647).")},
    {"Text8", "-1.7976931348623157e308",
     Everywhere("Overflow nel campo NP: \"-1.7976931348623157e308\" non è un intero a 32 bit (da -2147483648 a "
                "2147483647).")},
    {"Text8", "1e400",
     Everywhere("Overflow nel campo NP: \"1e400\" supera il massimo numero rappresentabile (circa 1.8E+308).")},
    {"Text8", "2147483647",
     {"Overflow nel calcolo del numero di periodi 100 × NP: supera l'intervallo degli interi a 32 bit (NP = "
      "2147483647).",
      "Overflow nel calcolo del numero di periodi 100 × NP: supera l'intervallo degli interi a 32 bit (NP = "
      "2147483647).",
      "Memoria insufficiente per il grafico, cioè i vettori dei campioni, i picchi, le linee del disegno e quanto "
      "serve per esportarlo: servono 376833 MiB, se ne possono usare al più 384 MiB, i tre quarti dei 512 MiB "
      "disponibili (N = 1000, NP = 2147483647). Ridurre N o NP."}},
    {"Text8", "-2147483648",
     {"Overflow nel calcolo del numero di periodi 100 × NP: supera l'intervallo degli interi a 32 bit "
      "(NP = -2147483648).",
      "Overflow nel calcolo del numero di periodi 100 × NP: supera l'intervallo degli interi a 32 bit "
      "(NP = -2147483648).",
      "iserie di picco 0.00E+00, 0 slot peaks"}},
    {"Text8", "2147483648",
     Everywhere("Overflow nel campo NP: \"2147483648\" non è un intero a 32 bit (da -2147483648 a 2147483647).")},
    {"Text8", "2147483646",
     {"Overflow nel calcolo del numero di periodi 100 × NP: supera l'intervallo degli interi a 32 bit (NP = "
      "2147483646).",
      "Overflow nel calcolo del numero di periodi 100 × NP: supera l'intervallo degli interi a 32 bit (NP = "
      "2147483646).",
      "Memoria insufficiente per il grafico, cioè i vettori dei campioni, i picchi, le linee del disegno e quanto "
      "serve per esportarlo: servono 376833 MiB, se ne possono usare al più 384 MiB, i tre quarti dei 512 MiB "
      "disponibili (N = 1000, NP = 2147483646). Ridurre N o NP."}},
    {"Text8", "3",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.61E-01",
      "iserie di picco 2.61E-01, 1 slot peaks",
      "iserie di picco 2.36E-01, 3 slot peaks"}},
    {"Text8", "1,5",
     Everywhere("Numero non valido nel campo NP: \"1,5\" contiene una virgola: usare il punto come separatore "
                "decimale (per esempio 0.1, non 0,1).")},
    {"Text8", "abc",
     Everywhere("Numero non valido nel campo NP: \"abc\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text8", "",
     Everywhere("Numero non valido nel campo NP: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text8", "   ",
     Everywhere("Numero non valido nel campo NP: il testo è vuoto. Scrivere un numero, per esempio 10 o 0.1.")},
    {"Text8", "\t7 ",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.61E-01",
      "iserie di picco 2.61E-01, 1 slot peaks",
      "iserie di picco 2.60E-01, 7 slot peaks"}},
    {"Text8", "\xEF\xBC\x91\xEF\xBC\x92",
     Everywhere("Numero non valido nel campo NP: \"１２\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text8", "\xC3\xA9",
     Everywhere("Numero non valido nel campo NP: \"é\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, 10m "
                "o 4k7.")},
    {"Text8", "1e-5 x",
     Everywhere("Numero non valido nel campo NP: \"1e-5 x\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text8", "nan",
     Everywhere("Numero non valido nel campo NP: \"nan\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text8", "inf",
     Everywhere("Numero non valido nel campo NP: \"inf\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text8", "0x10",
     Everywhere("Numero non valido nel campo NP: \"0x10\" non è un numero. Scrivere per esempio 10, 0.1, 1e-5, "
                "10m o 4k7.")},
    {"Text8", "4k7",
     {"Qris 4.00E+00, fris 1.5915E+02, iserie di picco 2.61E-01",
      "iserie di picco 2.61E-01, 1 slot peaks",
      "iserie di picco 2.61E-01, 4700 slot peaks"}},
    {"Text8", "1M",
     Everywhere("Numero non valido nel campo NP: \"1M\": il prefisso M è ambiguo. Scrivere m per milli (1e-3) o "
                "meg per mega (1e6).")},
};

#undef DIVERGES

// Turns what a command left behind into one line of text in the same form as the table, so a
// single string comparison covers messages, labels and graphs. It is meant for commands that ran
// to their end: a cancelled one has neither a message nor a result of its own to read.
QString Outcome(Command command, const rlc::MainWindow& form, const rlc::SimulationState& state,
                const QStringList& faults)
{
    // A message takes precedence over any result. A transient that stops halfway may leave part of
    // a graph, and the labels may still show an earlier run, so reading those first would hide the
    // fault. The caller has already checked that there is at most one message, so the first is the
    // whole list.
    if (!faults.isEmpty())
        return faults.front();
    // The compute command shows its results in labels and needs no graph window. It must therefore
    // be handled before the code below, which uses that window without testing for null.
    if (command == Command::Compute) {
        // Reads the text the user sees rather than the numbers in the state, so the formatting and
        // the assignment of each result to its label are tested too. The lookup result is used
        // directly, so each name must belong to a QLabel in the window.
        const auto result = [&form](const char* name) { return form.findChild<QLabel*>(QString::fromLatin1(name))->text(); };
        // All three texts go to one arg call, which fills the markers in a single pass. With
        // chained calls, a percent sign followed by a digit inside a label would be taken for a
        // marker.
        return QStringLiteral("Qris %1, fris %2, iserie di picco %3")
            .arg(result("Label5"), result("Label9"), result("Label12"));
    }
    // The peak comes from the state through the program's own formatter, and the count comes from
    // the drawing, so both sides of a graph command are covered. In the table a steady-state graph
    // keeps 1 slot peak and a transient keeps NP of them, for example 4700 for NP = "4k7"; with NP
    // at 0 or below both keep none. The window must be open here, as a graph command that ended
    // without fault or cancel leaves it.
    return QStringLiteral("iserie di picco %1, %2 slot peaks")
        .arg(QString::fromStdString(rlc::FormatResults(state).iseriePicco))
        .arg(rlc::PlotWindow::Instance()->drawing().drawn().slotPeaks.size());
}

} // namespace

// The class is declared in a source file and uses Q_OBJECT, so the generated .moc file has to be
// included at the end of this file for it to link. Qt Test finds the sweep because it is a private
// slot.
class SweepTest : public QObject {
    Q_OBJECT

private slots:
    // One state and one main window serve the whole sweep: 7 fields × 26 texts × 3 commands = 546
    // runs. Each command thus starts from whatever the earlier ones left, good or failed, which is
    // what gives the check for an unchanged state its meaning. A failed check returns from the
    // function at once, so the first mismatch ends the sweep.
    void hostileTextsInEveryField()
    {
        // The table is walked by a bare pointer with no bound of its own, so its length has to be
        // proved first: 7 × 26 = 182 rows. A missing row would otherwise let the pointer run past
        // the end, and a surplus row would never be tested.
        QCOMPARE(std::size(kCases), rlc::kParameterFields.size() * std::size(kHostileTexts));
        // No machine must be asked for more than this, whatever N a text gives.
        const rlc::testing_support::MemoryProbeGuard probe(std::uint64_t{512} << 20);
        // The memory limit above is declared first, so it is destroyed last and covers every run.
        // Its 512 MiB also appears in the expected messages: three quarters of it is the 384 MiB
        // that may be used. N = 2147483646 needs 2147483648 indices × 32 bytes = 65536 MiB and is
        // refused before any such amount is requested.
        rlc::SimulationState state;
        // The window's commands write their results into the state passed here, and the snapshots
        // read the same object. The state is declared first so that it outlives the window.
        rlc::MainWindow form(state);
        // The window has to be on show before the simulated clicks, and it is expected to be
        // visible still after the last of them.
        form.show();
        // Collects the messages that commands report, so the test can count and read them. It is
        // cleared before each command and again before the hover readouts, which keeps each check
        // to the messages of its own step.
        FaultRecorder faults;

        // Set by the timer callback while a click is still being handled and read once the click
        // returns. It is declared before the timer, so it outlives the callback that refers to it.
        bool cancelled = false;
        // A timer fires only while events are processed. It can therefore act in the middle of a
        // command only when that command lets events through, as one that keeps a progress dialog
        // alive does. A run that returns without doing so is never interrupted.
        QTimer cancel; // a run long enough to show its progress dialog is stopped at once
        // The callback captures local variables by reference, which holds because the timer is a
        // local too and is destroyed before them.
        connect(&cancel, &QTimer::timeout, this, [&] {
            // The test is never handed the dialog a command creates, so the callback searches all
            // top-level windows for it. A progress dialog that exists but has not been shown yet
            // is passed over, so short runs reach their normal result.
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible()) {
                    // The flag is raised before the dialog is told to cancel, so it is already
                    // true when anything reacts to the cancel. Without it the sweep would compare
                    // an abandoned run with the expected result.
                    cancelled = true;
                    // Has the effect of the user pressing the dialog's cancel button: the running
                    // command learns of it from the dialog and ends by its own cancel path, which
                    // is the path the checks below judge.
                    dialog->cancel();
                }
        });
        // The timer is not single-shot, so it keeps firing every 10 ms for the rest of the test
        // and serves all the runs without being started again.
        cancel.start(10);

        // The first counter counts commands, not table rows: it grows by 3 for each text and ends
        // at 546. The other two sort the runs by how they ended, for the summary at the end.
        int cases = 0, faulted = 0, cancels = 0;
        // Taken once and never changed, so each row starts from the same texts. With them R = 25,
        // L = 0.1, C = 1e-5, f = 159, N = 1000 and NP = 10, the values behind most numbers in the
        // table.
        const rlc::ParameterTexts defaults = rlc::DefaultTexts();
        // Advances by one for each text, in step with the two loops below. The table has no keys
        // to search by: position alone ties a row to its field and text, and the comparisons in
        // the loop confirm it.
        const Case* expected = std::begin(kCases);
        // The program's own field list drives the sweep, so a field added there makes the size
        // check fail until the table gets rows for it. Its order need not follow the numbers in
        // the object names: Text6 and Text7 come before Text4.
        for (const rlc::ParameterField& field : rlc::kParameterFields) {
            // The inner loop must run over the texts, since the table lists all the texts of one
            // field before it moves to the next field.
            for (const char* text : kHostileTexts) {
                // Guards the pairing of row and field. If the field list were reordered, the row
                // count would still match and only this comparison would stop the sweep from
                // judging one field by another's outcomes.
                QCOMPARE(std::string_view(expected->field), ObjectNameOf(field));
                // The same guard for the text. Both sides are compared by content, as string
                // views, because equal literals in two tables need not share an address.
                QCOMPARE(std::string_view(expected->text), std::string_view(text));
                // The window keeps its texts from row to row, so all the fields are reset,
                // including the one about to be changed. Otherwise the last hostile text of the
                // previous field would stay in place and spoil each row that follows.
                for (const rlc::ParameterField& other : rlc::kParameterFields)
                    form.findChild<QLineEdit*>(QString::fromLatin1(ObjectNameOf(other)))
                        ->setText(QString::fromStdString(defaults.*other.text));
                // Written after the defaults, or they would overwrite it. The conversion is from
                // UTF-8 because some texts are not ASCII: read as Latin-1, the three bytes of one
                // fullwidth digit would become three separate characters, and the expected message
                // would not match.
                form.findChild<QLineEdit*>(QString::fromLatin1(ObjectNameOf(field)))->setText(QString::fromUtf8(text));

                // The three commands run on the same texts without a reset in between. The
                // transient thus often starts with the steady-state graph of its own row already
                // open, while other runs start with no graph at all.
                for (Command command : {Command::Compute, Command::SteadyState, Command::Transient}) {
                    // Works because the enumerators have no explicit values and so count up from 0
                    // in the order of the buttons and outcomes.
                    const std::size_t index = static_cast<std::size_t>(command);
                    // The rows are loop steps and not separate data rows of Qt Test, so a failure
                    // would not say which one it belongs to. This gives it a name such as Text7 =
                    // "3", Command2.
                    const QByteArray where = QByteArray(expected->field) + " = \"" + text + "\", " + kButtons[index];
                    // Has to be taken before the click. It holds what the previous command left,
                    // and a failed or cancelled command is judged by whether it kept that.
                    const Snapshot before(state);
                    // Drops the messages of the previous command, so the count checked below
                    // belongs to this click alone.
                    faults.clear();
                    // The timer only ever sets the flag, so it is lowered here for each command.
                    // Left up after one cancel, it would excuse every later run from the check
                    // against the table.
                    cancelled = false;
                    // Goes through the real button, so the connection from button to command is
                    // tested as well. The checks that follow rely on the command having ended, by
                    // result, message or cancel, when this call returns.
                    QTest::mouseClick(form.findChild<QPushButton*>(QString::fromLatin1(kButtons[index])),
                                      Qt::LeftButton);
                    // Must grow once per command, since the periodic closing of the graph window
                    // below depends on the count being a multiple of 3 after each text.
                    ++cases;

                    // Applies to all endings, cancelled ones included. A second message would mean
                    // that a command went on after its first fault or reported the same fault
                    // twice. It also lets the outcome be read from the first message alone.
                    QVERIFY2(faults.messages().size() <= 1, where);
                    // Taken before the hover readouts, so the difference from the earlier snapshot
                    // is the work of the command alone.
                    const Snapshot after(state);
                    // Fetched again for each command because the window can be opened by one
                    // command and closed between texts. A pointer kept from an earlier step could
                    // refer to a deleted window.
                    const rlc::PlotWindow* plot = rlc::PlotWindow::Instance(); // a compute command may end with none open
                    // True when a graph is open and was drawn from the parameters the state now
                    // holds. The null test comes first and also protects the later uses of the
                    // pointer, which happen only when this is true. It compares parameters and no
                    // results, so the check for a partial transient adds the slot peaks to it.
                    const bool drawnIsState = plot && state.parameters == plot->drawing().drawn().description.parameters;
                    // Whether a run lasts long enough to be cancelled depends on the machine, so a
                    // cancelled run is not compared with the table. It only has to be silent and
                    // leave a consistent state.
                    if (cancelled) {
                        // A slow machine may cancel any run; a steady-state graph cancelled while drawing has
                        // already taken its new state.
                        QVERIFY2(faults.messages().isEmpty(), where);
                        // Two endings are allowed: nothing changed or, for the steady-state graph
                        // only, a new state with a graph drawn from the same parameters. A mixture
                        // fails both, for instance new parameters in the state while the window
                        // still shows the old graph.
                        QVERIFY2(after == before || (command == Command::SteadyState && drawnIsState), where);
                    } else {
                        // Called only for runs that were not cancelled. It looks at the labels or
                        // the graph window, which after a cancel could still show the result of an
                        // earlier command.
                        const QString outcome = Outcome(command, form, state, faults.messages());
                        // The expected text is decoded as UTF-8 because the messages contain
                        // accented letters and signs such as × and √. The comparison is exact,
                        // down to spaces and printed digits, so a change to a message's wording
                        // needs the same change in the table. On failure the actual text is
                        // printed after the name of the run.
                        QVERIFY2(outcome == QString::fromUtf8(expected->outcomes[index]), where + ": " + outcome.toUtf8());
                        // The right message is not enough: a failed command must also leave the
                        // state usable. Runs that succeeded are not compared with the earlier
                        // snapshot, since replacing the state is their purpose.
                        if (!faults.messages().isEmpty()) {
                            // A transient may fail after it has already simulated some periods;
                            // with f = "-1", for example, the overflow comes only in period 2. It
                            // may then keep the part it finished, provided that state and graph
                            // agree: same parameters, at least one slot peak, and a peak in the
                            // state equal to the last one drawn. The test for empty must come
                            // before back(), which needs an element.
                            const bool partial = command == Command::Transient && drawnIsState &&
                                                 !plot->drawing().drawn().slotPeaks.empty() &&
                                                 state.iseriePicco == plot->drawing().drawn().slotPeaks.back();
                            // For compute and steady state a fault must leave all the compared
                            // values exactly as they were, because the partial ending is reserved
                            // for the transient.
                            QVERIFY2(after == before || partial, where);
                        }
                    }
                    // A bool adds as 0 or 1. The count must be taken here, because the hover check
                    // below clears the recorded messages.
                    faulted += !faults.messages().isEmpty();
                    // Cancels depend on the speed of the machine, so this total may differ from
                    // one run to the next without meaning a failure.
                    cancels += cancelled;

                    // Runs after each command that finds or leaves a graph open, even one that
                    // failed or was cancelled. The readout is thereby tried on awkward graphs too,
                    // such as one with no slot peaks (NP = 0) or one whose peak is 2.36E+58.
                    if (rlc::PlotWindow* shown = rlc::PlotWindow::Instance()) {
                        // The message of the command itself has been judged and counted by now. It
                        // is removed so that anything recorded from here on comes from the
                        // readout.
                        faults.clear();
                        // Three values on each axis give 9 positions: the corners, the edges
                        // between them and one inner point. The point passed last stays the same,
                        // so only the position on the graph varies.
                        for (float x : {0.0F, 33.3F, 100.0F})
                            for (float y : {0.0F, 50.0F, 100.0F})
                                shown->UpdateHoverReadout(x, y, QPoint(10, 10));
                        // Moving the pointer over a graph must never raise a message, whatever
                        // texts were entered. The name of the run tells which command came before
                        // the readout that failed.
                        QVERIFY2(faults.messages().isEmpty(), where);
                    }
                }
                // Reached once per text, when the count is a multiple of 3, so it is divisible by
                // 4 only at 12, 24, 36 and so on, after every fourth text. An open graph is thus
                // reused for a few texts and then closed, and later commands have to open a new
                // one.
                if (cases % 4 == 0 && rlc::PlotWindow::Instance()) {
                    // The graph window has a button of its own named Command1. The search covers
                    // only that window's children, so it cannot find the compute button of the
                    // main window, which has the same name. The window is closed by its button
                    // here and by close() at the end of the test.
                    QTest::mouseClick(rlc::PlotWindow::Instance()->findChild<QPushButton*>("Command1"), Qt::LeftButton);
                    // A deferred delete waits for the event loop, which the test does not
                    // otherwise return to at this point. Carrying it out now means that the next
                    // command meets a window that is really gone and not one about to vanish.
                    ProcessDeferredDeletes();
                    // Closing must also clear the shared instance. If it did not, the next graph
                    // command or hover readout would get a pointer to a deleted window.
                    QVERIFY(!rlc::PlotWindow::Instance());
                }
                // Moves on only after all three commands of the row, because one row holds the
                // outcomes of all three.
                ++expected;
            }
        }
        // Printed, not checked: a run in which many commands were cancelled compared few of them
        // with the table, and this line is where that shows. The first number is 546 when the
        // sweep completes.
        qInfo("%d commands: %d faults reported, %d cancelled", cases, faulted, cancels);
        // No text or command may close or hide the main window. It is checked once at the end, as
        // nothing in the loop would show it again.
        QVERIFY(form.isVisible());
        // The last periodic close falls at 540 commands, and two texts follow it. The graph for NP
        // = "4k7" can therefore still be open here, though not for certain, hence the test for
        // null.
        if (rlc::PlotWindow* plot = rlc::PlotWindow::Instance())
            plot->close();
        // Carries out the deletion while the main window and the state still exist. Both are
        // locals and go when the function returns, so a graph window left waiting would outlive
        // them.
        ProcessDeferredDeletes();
    }
};

// Supplies a main function that creates the application object before the test runs, which Qt
// requires before any widget is built. The include after it brings in the meta-object code for the
// class above, and must follow the class because that code needs its full definition.
QTEST_MAIN(SweepTest)
#include "sweep_test.moc"
