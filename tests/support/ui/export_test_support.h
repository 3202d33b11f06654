#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QStringList>
#include <QString>
#include <QXmlStreamReader>

#include <string>
#include <vector>

namespace rlc::testing_support {

/// Returns the fields of a CSV row as the shared row check takes them.
inline std::vector<std::string> Fields(const QStringList& row)
{
    std::vector<std::string> fields;
    for (const QString& field : row)
        fields.push_back(field.toStdString());
    return fields;
}

/// Returns the number of points of each polyline an SVG file draws in `stroke` ("#ff0000"); `parsed` tells it read
/// whole.
inline QList<int> StrokePolylines(const QByteArray& svg, const QString& colour, bool* parsed)
{
    QList<int> polylines;
    QXmlStreamReader xml(svg);
    QString stroke;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("g") && xml.attributes().hasAttribute(QStringLiteral("stroke")))
            stroke = xml.attributes().value(QStringLiteral("stroke")).toString();
        if (xml.name() == QLatin1String("polyline") && stroke == colour)
            polylines.append(int(
                xml.attributes().value(QStringLiteral("points")).split(QLatin1Char(' '), Qt::SkipEmptyParts).size()));
    }
    *parsed = !svg.isEmpty() && !xml.hasError();
    return polylines;
}

/// Returns the number of points of each polyline an SVG file draws in the trace's red; `parsed` tells it read whole.
inline QList<int> RedPolylines(const QByteArray& svg, bool* parsed)
{
    return StrokePolylines(svg, QStringLiteral("#ff0000"), parsed);
}

/// What poppler's tools read from a PDF: its text (pdftotext) and its raster images (pdfimages -list, one line each).
struct PdfContents {
    bool read = false; // both tools ran on it and succeeded
    QString text;
    QStringList images;
};

inline PdfContents ReadPdf(const QByteArray& pdf)
{
    PdfContents contents;
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return contents;
    const auto run = [&](const QString& program, const QStringList& arguments, QByteArray& out) {
        QProcess process;
        process.start(program, arguments + QStringList{file.fileName()} + (program == QLatin1String("pdftotext")
                                                                                ? QStringList{QStringLiteral("-")}
                                                                                : QStringList{}));
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            return false;
        out = process.readAllStandardOutput();
        return true;
    };
    QByteArray text, images;
    contents.read = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, text) &&
                    run(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, images);
    contents.text = QString::fromUtf8(text);
    // The listing's two header lines, then a line for each image.
    contents.images = QString::fromUtf8(images).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    return contents;
}

/// Tells whether the PDF holds an image object, by its dictionary's own words.
inline bool PdfHoldsImage(const QByteArray& pdf)
{
    static const QRegularExpression image(QStringLiteral("/Subtype\\s*/Image"));
    return image.match(QString::fromLatin1(pdf)).hasMatch();
}

} // namespace rlc::testing_support
