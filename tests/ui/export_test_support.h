#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <charconv>
#include <optional>

namespace rlc::testing_support {

/// Reads a CSV field as a double, or nothing when any of it is left over.
inline std::optional<double> Number(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    double value = 0.0;
    const auto [end, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
    if (error != std::errc() || end != bytes.data() + bytes.size())
        return std::nullopt;
    return value;
}

/// Returns the number of points of each polyline an SVG file draws in the trace's red; `parsed` tells it read whole.
inline QList<int> RedPolylines(const QByteArray& svg, bool* parsed)
{
    QList<int> polylines;
    QXmlStreamReader xml(svg);
    QString stroke;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("g") && xml.attributes().hasAttribute(QStringLiteral("stroke")))
            stroke = xml.attributes().value(QStringLiteral("stroke")).toString();
        if (xml.name() == QLatin1String("polyline") && stroke == QLatin1String("#ff0000"))
            polylines.append(int(
                xml.attributes().value(QStringLiteral("points")).split(QLatin1Char(' '), Qt::SkipEmptyParts).size()));
    }
    *parsed = !svg.isEmpty() && !xml.hasError();
    return polylines;
}

} // namespace rlc::testing_support
