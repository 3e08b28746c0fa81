/*
 * Keeps the search window's found files as a flat table: FFiles holds the rows in the order they
 * were added, and FListed holds the full path of each. Because of that set, AppendNew can drop a
 * file that is already shown with one hash look-up, even when the file repeats inside the same
 * batch. Clear empties both together, which keeps them in step. For the same cell, data answers
 * the display role with text and kSortRole with a typed value, so sorting compares numbers and
 * date-times. Column titles come from the text slots, and RetranslateHeaders makes the views fetch
 * them again.
 */
#include "SearchResultModel.h"

#include "MarlStrings.h"

#include <QLocale>
#include <QRegularExpression>

QString FormatListTime(const QDateTime& time)
{
    const QLocale locale;
    // The locale's long time without its time-zone name, which the list does not need.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    const QString timeFormat = locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    const QDateTime local = time.toLocalTime();
    return locale.toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(local.time(), timeFormat);
}

int TSearchResultModel::AppendNew(const QList<TFoundFile>& files)
{
    std::vector<TFoundFile> added;
    // The set is updated inside the loop, so a path that appears twice in the same batch is added
    // once.
    for (const TFoundFile& file : files) {
        const QString path = file.FullPath();
        if (!FListed.contains(path)) {
            FListed.insert(path);
            added.push_back(file);
        }
    }
    if (added.empty()) {
        return 0;
    }
    // New rows go at the end: with 10 rows listed and 3 new files, rows 10 to 12 are announced in
    // one insertion.
    const int first = static_cast<int>(FFiles.size());
    beginInsertRows({}, first, first + static_cast<int>(added.size()) - 1);
    FFiles.insert(FFiles.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    endInsertRows();
    return static_cast<int>(added.size());
}

void TSearchResultModel::Clear()
{
    beginResetModel();
    FFiles.clear();
    FListed.clear();
    endResetModel();
}

int TSearchResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FFiles.size());
}

int TSearchResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const TFoundFile& file = File(index.row());
    if (role == Qt::TextAlignmentRole) {
        return index.column() == kSizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    if (role != Qt::DisplayRole && role != kSortRole) {
        return {};
    }
    // Display gives text, while the sort role gives the raw size and date-times, so a 9-byte file
    // sorts before a 10-byte one rather than after it as text would.
    const bool display = role == Qt::DisplayRole;
    switch (index.column()) {
    case kNameColumn:
        return file.name;
    case kFolderColumn:
        return file.folder;
    case kSizeColumn:
        return display ? QVariant(QString::number(file.size)) : QVariant(static_cast<qulonglong>(file.size));
    case kCreatedColumn:
        return display ? QVariant(FormatListTime(file.created)) : QVariant(file.created);
    case kAccessedColumn:
        return display ? QVariant(FormatListTime(file.lastAccessed)) : QVariant(file.lastAccessed);
    case kModifiedColumn:
        return display ? QVariant(FormatListTime(file.lastModified)) : QVariant(file.lastModified);
    default:
        return {};
    }
}

QVariant TSearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return section == kSizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case kNameColumn:
        return SSearchResultNameCol.text;
    case kFolderColumn:
        return SSearchResultDirCol.text;
    case kSizeColumn:
        return SSearchResultSizeCol.text;
    case kCreatedColumn:
        return SSearchResultCreatedCol.text;
    case kAccessedColumn:
        return SSearchResultLastAccessedCol.text;
    case kModifiedColumn:
        return SSearchResultLastModifiedCol.text;
    default:
        return {};
    }
}

void TSearchResultModel::RetranslateHeaders() { emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1); }
