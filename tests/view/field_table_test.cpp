/*
 * Checks the table pairing each circuit parameter with the window object that shows it, read from
 * field to object, from object name back to field, and from a fault to its field.
 */
#include "view/field_table.h"

#include <gtest/gtest.h>

#include <string>

namespace rlc {
namespace {

TEST(FieldTable, NamesEachFieldsBoxAndTheTextBesideIt)
{
    std::string shown;
    for (const FieldView& v : kFieldViews)
        shown += std::string(v.field->name) + "=" + std::string(v.objectName) + " " + SideLabel(v) + "; ";
    EXPECT_EQ(shown, "E=Text1 [V]; R=Text2 [ohm]; C=Text3 [F]; L=Text6 [H]; f=Text7 [Hz]; N=Text4 Numero campioni; "
                     "NP=Text8 Numero periodi visualizzati; ");
    EXPECT_EQ(ObjectNameOf(kParameterFields[4]), "Text7");
    EXPECT_EQ(MeaningOf(kParameterFields[6]), "Numero periodi visualizzati");
    EXPECT_EQ(FieldViewWithObjectName("Text8")->field->name, "NP");
    // No field is shown in Text5, so the lookup gives a null pointer, which callers must test
    // before dereferencing.
    EXPECT_EQ(FieldViewWithObjectName("Text5"), nullptr);
}

TEST(FieldTable, SendsAFaultToItsField)
{
    EXPECT_EQ(FieldViewOfFault(Fault(FaultKind::InvalidNumber, "x").AboutField("NP"))->objectName, "Text8");
    // With no field named, the kind decides: Unstable goes to N's box, while Overflow has none.
    EXPECT_EQ(FieldViewOfFault(Fault(FaultKind::Unstable, "usare N ≥ 26"))->objectName, "Text4");
    EXPECT_EQ(FieldViewOfFault(Fault(FaultKind::Overflow, "del circuito")), nullptr);
    EXPECT_EQ(FieldViewOfFault(Fault(FaultKind::InvalidArgument, "x").AboutField("punti")), nullptr);
}

} // namespace
} // namespace rlc
