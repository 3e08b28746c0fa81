// The results of the file search window: one row per file, six columns
// (name, folder, size, created, last accessed, last modified). A file whose
// full path is listed already is not added again; the check is a hash look-up,
// so adding stays quick with any number of rows.
#pragma once

#include "SearchCriteria.h"

#include <QAbstractTableModel>
#include <QSet>
#include <vector>

class TSearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { kNameColumn, kFolderColumn, kSizeColumn, kCreatedColumn, kAccessedColumn, kModifiedColumn,
                   kColumnCount };
    // The role by which the columns sort: texts, the size as a number, times as date-times.
    static constexpr int kSortRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    // Appends the files not listed yet, in their order; returns how many were added.
    int AppendNew(const QList<TFoundFile>& files);
    void Clear();
    const TFoundFile& File(int row) const { return FFiles[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Column titles come from the text slots: tells the views that they changed.
    void RetranslateHeaders();

private:
    std::vector<TFoundFile> FFiles;
    QSet<QString> FListed;  // full paths
};

// A time as the list shows it: the user's short date and the time with seconds.
QString FormatListTime(const QDateTime& time);
