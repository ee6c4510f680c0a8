// SPDX-License-Identifier: GPL-3.0-or-later
#include "Results.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <stdexcept>

namespace {

// Loads measurements into a sorted map and answers queries on it. Read joins the first three
// fields of a line into one key and appends the fourth to that key's list, so repeated
// measurements collect in file order. Fields were split at tabs and so contain none, which keeps
// the joined keys unambiguous. Because the map is sorted, keys with a common beginning are
// neighbours, and the prefix queries scan just that stretch.
QString Key(const QString &figure, const QString &subject, const QString &detail)
{
    return figure + QLatin1Char('\t') + subject + QLatin1Char('\t') + detail;
}

} // namespace

Results Results::Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    Results results;
    QTextStream lines(&file);
    for (QString line; lines.readLineInto(&line);) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        bool isNumber = false;
        // With a field count other than four, isNumber stays false and the line is dropped, as is
        // a heading line whose last field is no number.
        const double value = fields.size() == 4 ? fields[3].toDouble(&isNumber) : 0;
        if (isNumber) {
            results.FValues[Key(fields[0], fields[1], fields[2])].append(value);
        }
    }
    return results;
}

QList<double> Results::Values(const QString &figure, const QString &subject,
                              const QString &detail) const
{
    // An unknown key gives an empty list, which Summarise turns into nullopt.
    return FValues.value(Key(figure, subject, detail));
}

QList<double> Results::ValuesLike(const QString &figure, const QString &subject,
                                  const QString &detailPrefix) const
{
    QList<double> values;
    const QString prefix = Key(figure, subject, detailPrefix);
    // The values come grouped by detail in key order, not in file order.
    for (auto entry = FValues.lowerBound(prefix);
         entry != FValues.end() && entry.key().startsWith(prefix); ++entry) {
        values += entry.value();
    }
    return values;
}

std::optional<Summary> Results::Summarise(const QString &figure, const QString &subject,
                                          const QString &detail) const
{
    // The leading :: is needed, since the member of the same name hides the free function.
    return ::Summarise(Values(figure, subject, detail));
}

QStringList Results::Details(const QString &figure, const QString &subject) const
{
    QStringList details;
    // The empty detail leaves a tab at the end of the prefix, so the subject "program" doesn't
    // also match "program-gnome".
    const QString prefix = Key(figure, subject, QString());
    for (auto entry = FValues.lowerBound(prefix);
         entry != FValues.end() && entry.key().startsWith(prefix); ++entry) {
        details.append(entry.key().mid(prefix.size()));
    }
    return details;
}

std::optional<Summary> Summarise(QList<double> values)
{
    if (values.isEmpty()) {
        return std::nullopt;
    }
    // Sorts the function's own copy; the caller's list keeps its order.
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    // An even count averages the middle two: 1, 3, 5, 9 gives 4.
    const double median
            = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return Summary {median, values.front(), values.back(), values.size()};
}
