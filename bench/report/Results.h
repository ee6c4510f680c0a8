// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

struct Summary
{
    double median = 0;
    double min = 0;
    double max = 0;
    qsizetype count = 0;
};

// The bench's measurements, read from the tab-separated lines its tools print: figure, subject,
// detail, value. Lines of any other shape are skipped.
class Results
{
public:
    static Results Read(const QString &path);

    QList<double> Values(const QString &figure, const QString &subject,
                         const QString &detail = QStringLiteral("-")) const;
    // All values whose detail starts with a prefix.
    QList<double> ValuesLike(const QString &figure, const QString &subject,
                             const QString &detailPrefix) const;
    std::optional<Summary> Summarise(const QString &figure, const QString &subject,
                                     const QString &detail = QStringLiteral("-")) const;
    // The details recorded for a figure, in sorted order.
    QStringList Details(const QString &figure, const QString &subject) const;

private:
    QMap<QString, QList<double>> FValues;
};

std::optional<Summary> Summarise(QList<double> values);
