#pragma once

#include "CleanItem.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The texts of the review list's confirmation and failure dialogs, built from the
// model's state at the moment they are shown.
namespace ReviewTexts {

// At most this many impact notes are listed in the confirmation.
constexpr int maxImpacts = 5;
// At most this many failure lines are listed in the alert.
constexpr int maxFailures = 8;

QString confirmMessage(const QList<CleanItem>& items, const QSet<QString>& selected, qint64 selectedSize,
                       int fullySelectedGroups);

QString failureText(const QStringList& failures, bool hasFullDiskAccess);

} // namespace ReviewTexts
