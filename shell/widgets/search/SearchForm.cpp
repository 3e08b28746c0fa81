// The search window's controls, their layout and their texts.
#include "SearchForm.h"

#include "FileSearch.h"
#include "MakeControl.h"
#include "MarlStrings.h"
#include "MarlUtils.h"
#include "MountTable.h"
#include "SearchResultModel.h"
#include "TextFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace {

// Upper limit of the size fields, in KB. BuildCriteria converts these values to bytes in 64 bits,
// so even this maximum times 1024 does not overflow.
constexpr int kMaxSizeKB = 1073741824;
constexpr int kMaxDays = 999;

// Every number field of the advanced options comes from here, with a range of 0 to maximum and a
// minimum width of 90 pixels.
QSpinBox* MakeNumberField(QWidget* parent, const char* name, int maximum)
{
    auto* field = Make<QSpinBox>(parent, name);
    field->setRange(0, maximum);
    field->setMinimumWidth(90);
    return field;
}

// One row of a criteria group: check box, number field and unit, the three
// centred together in the group; the check boxes of a group share one width.
void AddCriterionRow(QGridLayout* layout, int row, QCheckBox* check, QSpinBox* field, QLabel* unit)
{
    // Column 1 holds the check box; InitUI finds the check boxes by this column when it sizes
    // them, so moving them breaks that calculation.
    layout->addWidget(check, row, 1);
    layout->addWidget(field, row, 2);
    layout->addWidget(unit, row, 3);
}

// Columns 0 and 4 stay empty and stretch equally, which centres columns 1 to 3 in the group box.
QGridLayout* MakeCriteriaLayout(QGroupBox* group)
{
    auto* layout = new QGridLayout(group);
    layout->setHorizontalSpacing(5);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(4, 1);
    return layout;
}

}  // namespace

// The models must exist before CreateControls, which attaches the sorted proxy to the list.
// ConnectControls needs the widgets, the timer and FSearch. InitUI and ClearSearchResults then
// fill in the texts and the empty results.
TSearchForm::TSearchForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SearchForm"));
    FSearch = new TFileSearch(this);
    FResults = new TSearchResultModel(this);
    FSortedResults = new QSortFilterProxyModel(this);
    FSortedResults->setSourceModel(FResults);
    // The proxy sorts by the model's kSortRole rather than by the displayed text, and it ignores
    // case.
    FSortedResults->setSortRole(TSearchResultModel::kSortRole);
    FSortedResults->setSortCaseSensitivity(Qt::CaseInsensitive);
    CreateControls();
    ConnectControls();
    resize(965, 595);
    setMinimumSize(757, 497);
    InitUI();
    ClearSearchResults();
    // The timer is created stopped. Together with the two flags, this leaves the form idle, as it
    // is after a search has ended.
    Timer->stop();
    FInSearch = false;
    FPromptOnCancel = true;
}

TSearchForm::~TSearchForm() = default;

void TSearchForm::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    auto* where = new QGridLayout;
    where->setHorizontalSpacing(9);
    labFileName = Make<QLabel>(this, "labFileName");
    cmbFileName = Make<QComboBox>(this, "cmbFileName");
    labDirectory = Make<QLabel>(this, "labDirectory");
    cmbDirectory = Make<QComboBox>(this, "cmbDirectory");
    // The box is editable so a folder can be typed. NoInsert keeps typed text out of the list,
    // which holds only the every-disk entry.
    cmbDirectory->setEditable(true);
    cmbDirectory->setInsertPolicy(QComboBox::NoInsert);
    btnSelectDir = MakeBrowseButton(this, "btnSelectDir", QStringLiteral("..."));
    labFileName->setBuddy(cmbFileName);
    labDirectory->setBuddy(cmbDirectory);
    where->addWidget(labFileName, 0, 0);
    where->addWidget(cmbFileName, 0, 1);
    where->addWidget(labDirectory, 1, 0);
    where->addWidget(cmbDirectory, 1, 1);
    where->addWidget(btnSelectDir, 1, 2);
    btnSearch = Make<QPushButton>(this, "btnSearch");
    // The button spans both rows in column 3, whose minimum width of 150 matches the button's.
    btnSearch->setMinimumSize(150, 44);
    where->addWidget(btnSearch, 0, 3, 2, 1);
    where->setColumnStretch(1, 1);
    where->setColumnMinimumWidth(3, 150);
    layout->addLayout(where);

    auto* options = new QHBoxLayout;
    chkSearchSubDirs = Make<QCheckBox>(this, "chkSearchSubDirs");
    chkSearchSubDirs->setChecked(true);
    labAdvOptions = Make<QLabel>(this, "labAdvOptions");
    btnAdvOptions = Make<QToolButton>(this, "btnAdvOptions");
    btnAdvOptions->setFixedWidth(34);
    labAdvOptions->setBuddy(btnAdvOptions);
    options->addWidget(chkSearchSubDirs);
    options->addSpacing(24);
    options->addWidget(labAdvOptions);
    options->addSpacing(8);
    options->addWidget(btnAdvOptions);
    options->addStretch(1);
    layout->addLayout(options);

    layout->addWidget(CreateAdvancedOptions());

    labSearchResults = Make<QLabel>(this, "labSearchResults");
    // The view shows the sorting proxy, so its row numbers are proxy rows; SelectedPaths maps them
    // back to the model before reading a file.
    fl = Make<QTreeView>(this, "fl");
    fl->setModel(FSortedResults);
    fl->setRootIsDecorated(false);
    fl->setUniformRowHeights(true);
    fl->setSelectionBehavior(QAbstractItemView::SelectRows);
    fl->setSelectionMode(QAbstractItemView::SingleSelection);
    fl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fl->setAllColumnsShowFocus(true);
    // Indicator -1 means no column is sorted when sorting is switched on, so results keep their
    // arrival order until the user clicks a header.
    fl->header()->setSortIndicator(-1, Qt::AscendingOrder);
    fl->setSortingEnabled(true);
    // One width per model column; the loop reads kColumnCount entries, so this array needs at
    // least that many.
    const int widths[] = {140, 330, 100, 120, 120, 120};
    for (int column = 0; column < TSearchResultModel::kColumnCount; ++column) {
        fl->setColumnWidth(column, widths[column]);
    }
    labSearchResults->setBuddy(fl);
    layout->addWidget(labSearchResults);
    layout->addWidget(fl, 1);

    auto* status = new QHBoxLayout;
    labProgress = Make<QLabel>(this, "labProgress");
    labCurSearchDir = Make<QLabel>(this, "labCurSearchDir");
    // A long folder must not widen the window: the label takes the room there is.
    labCurSearchDir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Plain text, so that a folder name is never read as rich-text markup.
    labCurSearchDir->setTextFormat(Qt::PlainText);
    labConsumedTimePrompt = Make<QLabel>(this, "labConsumedTimePrompt");
    labConsumedTime = Make<QLabel>(this, "labConsumedTime");
    Gauge = Make<QProgressBar>(this, "Gauge");
    Gauge->setTextVisible(false);
    // A range of 0 to 1 at value 0 shows an empty bar while idle. A search sets the range to 0 to
    // 0 for the busy animation, and EndSearch restores this state.
    Gauge->setRange(0, 1);
    Gauge->setFixedWidth(160);
    status->addWidget(labProgress);
    status->addSpacing(16);
    status->addWidget(labCurSearchDir, 1);
    status->addWidget(labConsumedTimePrompt);
    status->addWidget(labConsumedTime);
    status->addSpacing(12);
    status->addWidget(Gauge);
    layout->addLayout(status);

    auto* buttons = new QHBoxLayout;
    btnHelp = Make<QPushButton>(this, "btnHelp");
    btnAddSelected = Make<QPushButton>(this, "btnAddSelected");
    btnSelectAll = Make<QPushButton>(this, "btnSelectAll");
    btnUnselectAll = Make<QPushButton>(this, "btnUnselectAll");
    btnClose = Make<QPushButton>(this, "btnClose");
    for (QPushButton* button : {btnHelp, btnAddSelected, btnSelectAll, btnUnselectAll, btnClose}) {
        // With auto-default off, pressing Enter does not press whichever of these buttons has
        // focus.
        button->setAutoDefault(false);
    }
    // "&Add Selected" stands 17 pixels left of the next visible button ("&Select All" or "&Close").
    constexpr int kButtonSpacing = 6;
    buttons->setSpacing(kButtonSpacing);
    buttons->addWidget(btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(btnAddSelected);
    buttons->addSpacing(17 - kButtonSpacing);  // the layout adds its spacing on one side of it
    buttons->addWidget(btnSelectAll);
    buttons->addWidget(btnUnselectAll);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    Timer = new QTimer(this);
    // The timer fires once a minute, so during a search the clock label moves in whole-minute
    // steps.
    Timer->setInterval(60000);
}

QWidget* TSearchForm::CreateAdvancedOptions()
{
    palAdvOptions = Make<QWidget>(this, "palAdvOptions");
    auto* layout = new QHBoxLayout(palAdvOptions);
    layout->setContentsMargins(0, 0, 0, 0);

    gbFileSize = Make<QGroupBox>(palAdvOptions, "gbFileSize");
    // The checkable groups start unchecked, so no size, attribute or time criterion applies until
    // the user ticks a group's caption.
    gbFileSize->setCheckable(true);
    gbFileSize->setChecked(false);
    chkFileMinSize = Make<QCheckBox>(gbFileSize, "chkFileMinSize");
    txtMinSize = MakeNumberField(gbFileSize, "txtMinSize", kMaxSizeKB);
    labMinSizeUnit = Make<QLabel>(gbFileSize, "labMinSizeUnit");
    chkFileMaxSize = Make<QCheckBox>(gbFileSize, "chkFileMaxSize");
    txtMaxSize = MakeNumberField(gbFileSize, "txtMaxSize", kMaxSizeKB);
    labMaxSizeUnit = Make<QLabel>(gbFileSize, "labMaxSizeUnit");
    QGridLayout* size = MakeCriteriaLayout(gbFileSize);
    AddCriterionRow(size, 0, chkFileMinSize, txtMinSize, labMinSizeUnit);
    AddCriterionRow(size, 1, chkFileMaxSize, txtMaxSize, labMaxSizeUnit);

    gbFileAttr = Make<QGroupBox>(palAdvOptions, "gbFileAttr");
    gbFileAttr->setCheckable(true);
    gbFileAttr->setChecked(false);
    chkFileReadOnlyAttr = Make<QCheckBox>(gbFileAttr, "chkFileReadOnlyAttr");
    chkFileHiddenAttr = Make<QCheckBox>(gbFileAttr, "chkFileHiddenAttr");
    chkFileSystemAttr = Make<QCheckBox>(gbFileAttr, "chkFileSystemAttr");
    chkFileArchiveAttr = Make<QCheckBox>(gbFileAttr, "chkFileArchiveAttr");
    auto* attributes = new QGridLayout(gbFileAttr);
    attributes->addWidget(chkFileReadOnlyAttr, 0, 0);
    attributes->addWidget(chkFileHiddenAttr, 1, 0);
    attributes->addWidget(chkFileSystemAttr, 0, 1);
    attributes->addWidget(chkFileArchiveAttr, 1, 1);

    gbFileTime = Make<QGroupBox>(palAdvOptions, "gbFileTime");
    gbFileTime->setCheckable(true);
    gbFileTime->setChecked(false);
    chkFileCreatedTime = Make<QCheckBox>(gbFileTime, "chkFileCreatedTime");
    txtFileCreatedTime = MakeNumberField(gbFileTime, "txtFileCreatedTime", kMaxDays);
    labCreatedDays = Make<QLabel>(gbFileTime, "labCreatedDays");
    chkFileLastAccessedTime = Make<QCheckBox>(gbFileTime, "chkFileLastAccessedTime");
    txtFileLastAccessedTime = MakeNumberField(gbFileTime, "txtFileLastAccessedTime", kMaxDays);
    labLastAccessedDays = Make<QLabel>(gbFileTime, "labLastAccessedDays");
    chkFileModifiedTime = Make<QCheckBox>(gbFileTime, "chkFileModifiedTime");
    txtFileModifiedTime = MakeNumberField(gbFileTime, "txtFileModifiedTime", kMaxDays);
    labModifiedDays = Make<QLabel>(gbFileTime, "labModifiedDays");
    QGridLayout* time = MakeCriteriaLayout(gbFileTime);
    AddCriterionRow(time, 0, chkFileCreatedTime, txtFileCreatedTime, labCreatedDays);
    AddCriterionRow(time, 1, chkFileLastAccessedTime, txtFileLastAccessedTime, labLastAccessedDays);
    AddCriterionRow(time, 2, chkFileModifiedTime, txtFileModifiedTime, labModifiedDays);

    layout->addWidget(gbFileSize, 1);
    layout->addWidget(gbFileAttr, 1);
    layout->addWidget(gbFileTime, 1);
    // Hidden, with no height, until the user asks for it.
    FAdvOptionsHeight = std::max(131, palAdvOptions->sizeHint().height());
    // The full height is measured before collapsing (at least 131 pixels) and kept in
    // FAdvOptionsHeight for btnAdvOptionsClick. While hidden, the panel has zero fixed height and
    // is disabled, so the window needs no room for it and its fields cannot take focus.
    palAdvOptions->setFixedHeight(0);
    palAdvOptions->setEnabled(false);
    palAdvOptions->hide();
    return palAdvOptions;
}

// The every-disk entry is built from FHardDrives, so its text changes with the language and the
// disks. BuildCriteria recognises the entry by comparing the box's text with this value, which
// matches only after InitUI has refreshed FHardDrives and the entry.
QString TSearchForm::DefaultDirItem() const { return FormatText(SDefaultSearchDirItem, {FHardDrives}); }

// Refills the name box from SSearchFileFilter while keeping the selected position. On the first
// call currentIndex is -1, so 0 is used. If the new list is shorter than the old index, the first
// entry is chosen.
void TSearchForm::FillFileTypes()
{
    // "description|mask|description|mask..."; the mask is the entry's data.
    const int selected = std::max(0, cmbFileName->currentIndex());
    cmbFileName->clear();
    const QStringList parts = QString(SSearchFileFilter).split(QLatin1Char('|'));
    // Pairs are taken only while both halves exist, so a trailing description without a mask is
    // dropped: "A|a|B" gives only entry A, with data a.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        cmbFileName->addItem(parts[i], parts[i + 1]);
    }
    cmbFileName->setCurrentIndex(selected < cmbFileName->count() ? selected : 0);
}

void TSearchForm::InitUI()
{
    setWindowTitle(SSearchTitle);
    labFileName->setText(SSearchFileNamePrompt);
    FillFileTypes();
    labDirectory->setText(SSearchInPrompt);
    // The disk list is read anew on every call, so disks mounted since the last call appear in the
    // every-disk entry.
    FHardDriveList = TMountTable::Read().LocalDriveRoots();
    FHardDrives.clear();
    for (const QString& root : FHardDriveList) {
        FHardDrives += root + QLatin1Char(';');
    }
    // Clearing drops any folder the user had typed; after every call the box shows the every-disk
    // entry.
    cmbDirectory->clear();
    cmbDirectory->addItem(DefaultDirItem());
    cmbDirectory->setCurrentIndex(0);
    chkSearchSubDirs->setText(SSearchSubDirs);
    SetStartStopLook(btnSearch, FInSearch, SStartSearchCaption, SStopSearchCaption);
    labAdvOptions->setText(SAdvOptionsPrompt);
    // The caption follows FAdvOptionsShown, so a change of language keeps the open or closed mark.
    btnAdvOptions->setText(FAdvOptionsShown ? QStringLiteral("&-") : QStringLiteral("&+"));

    gbFileSize->setTitle(SAdvOptionsFileSize);
    chkFileMinSize->setText(SAdvOptionsAtLeast);
    chkFileMaxSize->setText(SAdvOptionsAtMost);
    labMinSizeUnit->setText(SSizeKBUnit);
    labMaxSizeUnit->setText(SSizeKBUnit);
    gbFileAttr->setTitle(SAdvOptionsFileAttr);
    chkFileReadOnlyAttr->setText(SAdvOptionsReadOnly);
    chkFileHiddenAttr->setText(SAdvOptionsHidden);
    chkFileSystemAttr->setText(SAdvOptionsSystem);
    chkFileArchiveAttr->setText(SAdvOptionsArchive);
    gbFileTime->setTitle(SAdvOptionsFileTime);
    chkFileCreatedTime->setText(SAdvOptionsCreatedIn);
    chkFileLastAccessedTime->setText(SAdvOptionsLastAccessedIn);
    chkFileModifiedTime->setText(SAdvOptionsModifiedIn);
    for (QLabel* days : {labCreatedDays, labLastAccessedDays, labModifiedDays}) {
        days->setText(SDays);
    }

    labSearchResults->setText(SSearchResultsPrompt);
    FResults->RetranslateHeaders();
    // The time columns fit a time of the user's format, and are never narrower than 120 pixels.
    const QString longestTime = FormatListTime(QDateTime(QDate(2000, 12, 28), QTime(22, 58, 58)));
    // A fixed sample time is formatted, and 16 pixels of padding are added. The result never drops
    // below 120: a 98-pixel text gives 114, so 120 is used.
    const int timeWidth = std::max(120, fl->fontMetrics().horizontalAdvance(longestTime) + 16);
    for (int column : {TSearchResultModel::kCreatedColumn, TSearchResultModel::kAccessedColumn,
                       TSearchResultModel::kModifiedColumn}) {
        fl->setColumnWidth(column, timeWidth);
    }
    labConsumedTimePrompt->setText(SConsumedTimePromptLabel);
    // The count comes from the model, so a change of language keeps the number of files already
    // listed.
    labProgress->setText(FormatText(SFoundFileCount, {FResults->rowCount()}));
    labConsumedTime->setText(ElapsedText());
    btnHelp->setText(SHelpCaption);
    btnAddSelected->setText(SAddSelectedCaption);
    btnSelectAll->setText(SSelectAllCaption);
    btnUnselectAll->setText(SUnselectAllCaption);
    btnClose->setText(SCloseCaption);

    // The check-box column of a criteria group is as wide as its widest caption.
    for (QGroupBox* group : {gbFileSize, gbFileTime}) {
        // The cast holds because MakeCriteriaLayout gave both groups a grid. The attribute group
        // is left out because it has no number fields.
        auto* grid = static_cast<QGridLayout*>(group->layout());
        int widest = 0;
        for (int row = 0; row < grid->rowCount(); ++row) {
            // itemAtPosition returns null for an empty cell, and column 1 holds only check boxes.
            // This must run after the captions are set, since sizeHint follows the text.
            if (QLayoutItem* item = grid->itemAtPosition(row, 1)) {
                widest = std::max(widest, item->widget()->sizeHint().width());
            }
        }
        grid->setColumnMinimumWidth(1, widest);
    }

    // The rules are applied here as well as on every toggle, so the controls start in a state that
    // matches the current ticks.
    ApplyEnablingRules();

    cmbDirectory->setToolTip(ScmbDirectoryHint);
    btnSelectDir->setToolTip(SbtnSelectDirHint);
    btnAdvOptions->setToolTip(SbtnAdvOptionsHint);
    gbFileSize->setToolTip(SgbFileSizeHint);
    chkFileMinSize->setToolTip(SchkFileMinSizeHint);
    chkFileMaxSize->setToolTip(SchkFileMaxSizeHint);
    gbFileAttr->setToolTip(SgbFileAttrHint);
    chkFileReadOnlyAttr->setToolTip(SchkFileReadOnlyAttrHint);
    chkFileHiddenAttr->setToolTip(SchkFileHiddenAttrHint);
    chkFileSystemAttr->setToolTip(SchkFileSystemAttrHint);
    chkFileArchiveAttr->setToolTip(SchkFileArchiveAttrHint);
    gbFileTime->setToolTip(SgbFileTimeHint);
    chkFileCreatedTime->setToolTip(SchkFileCreatedTimeHint);
    chkFileLastAccessedTime->setToolTip(SchkFileLastAccessedTimeHint);
    chkFileModifiedTime->setToolTip(SchkFileModifiedTimeHint);
    btnAddSelected->setToolTip(SSearchbtnAddSelectedHint);
    btnSelectAll->setToolTip(SSearchbtnSelectAllHint);
    btnUnselectAll->setToolTip(SSearchbtnUnselectAllHint);
    btnClose->setToolTip(SSearchbtnCloseHint);
}

void TSearchForm::ApplyEnablingRules()
{
    // Every control of a group follows the group's caption check box; a
    // number field (with its unit) also follows its own check box.
    for (QGroupBox* group : {gbFileSize, gbFileAttr, gbFileTime}) {
        // Direct children only: each group's check boxes, number fields and unit labels, not the
        // widgets inside those controls.
        for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            control->setEnabled(group->isChecked());
        }
    }
    const std::pair<QCheckBox*, std::array<QWidget*, 2>> criteria[] = {
        {chkFileMinSize, {txtMinSize, labMinSizeUnit}},
        {chkFileMaxSize, {txtMaxSize, labMaxSizeUnit}},
        {chkFileCreatedTime, {txtFileCreatedTime, labCreatedDays}},
        {chkFileLastAccessedTime, {txtFileLastAccessedTime, labLastAccessedDays}},
        {chkFileModifiedTime, {txtFileModifiedTime, labModifiedDays}},
    };
    // This pass must follow the group pass because it reads check->isEnabled(), so a field is
    // enabled only when both its group and its own box are ticked. For example, with the group
    // ticked and "at least" unticked, the box is enabled but txtMinSize and its unit are not.
    for (const auto& [check, controls] : criteria) {
        for (QWidget* control : controls) {
            control->setEnabled(check->isEnabled() && check->isChecked());
        }
    }
}

void TSearchForm::SetMultiSelect(bool isMultiSelect)
{
    // Switching to single selection does not by itself drop rows that are already selected, so a
    // multi-row selection is cleared first; a single selected row is kept.
    if (!isMultiSelect && fl->selectionModel()->selectedRows().size() > 1) {
        fl->clearSelection();
    }
    fl->setSelectionMode(isMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    btnSelectAll->setVisible(isMultiSelect);
    btnUnselectAll->setVisible(isMultiSelect);
}

void TSearchForm::ClearSearchResults()
{
    FResults->Clear();
    labProgress->setText(FormatText(SFoundFileCount, {0}));
    labCurSearchDir->clear();
    // The shown time is reset too, so the clock reads zero until the timer's first refresh in the
    // next search.
    FShownElapsed = std::chrono::milliseconds(0);
    labConsumedTime->setText(ElapsedText());
}

QString TSearchForm::ElapsedText() const { return FormatElapsedTime(SConsumedTimeLabel, FShownElapsed); }
