/*
 * Builds the preferences dialog as a tab per preference page, fills it from the control table
 * returned by PreferenceControls() and then adds the hand-made parts: viewer radios, font sample,
 * skip list, editor list, sound test buttons and the no-proxy memo. Every table control is stored
 * by name in controls_, which later steps look up: the viewer choice, the sound tests,
 * UpdateEnabling and CollectValues. Construction order matters because each hand-made part looks
 * up controls that the table loop must already have made. On OK, accept first reads every table
 * control and stops on the first text that SetText refuses; only when none is refused are the
 * lists copied back and the dialog closed.
 */
#include "gui/PreferencesDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/Guarded.h"
#include "gui/QtText.h"

namespace quillon {

namespace {

// Decodes a UTF-8 string literal; every caption in this file goes through it.
QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Gives the title shown by the chooser for each kind; None has no chooser and gets an empty title.
QString ChooserTitle(TPreferenceChooser kind) {
    switch (kind) {
        case TPreferenceChooser::Folder:
            return Utf8("选择本地路径:");
        case TPreferenceChooser::LogFolder:
            return Utf8("选择日志路径:");
        case TPreferenceChooser::Viewer:
            return Utf8("选择默认查看器");
        case TPreferenceChooser::Program:
            return Utf8("选择编辑器");
        case TPreferenceChooser::Wav:
            return Utf8("WAV 文件");
        case TPreferenceChooser::None:
            break;
    }
    return {};
}

// Folder kinds pick a directory, Wav filters on *.wav, and every other kind picks any file; a
// cancelled Qt file dialog yields an empty string, which callers treat as "no change".
QString DesktopChooser(QWidget* parent, TPreferenceChooser kind, const QString& title) {
    switch (kind) {
        case TPreferenceChooser::Folder:
        case TPreferenceChooser::LogFolder:
            return QFileDialog::getExistingDirectory(parent, title);
        case TPreferenceChooser::Wav:
            return QFileDialog::getOpenFileName(parent, title, {},
                                                Utf8("WAV 文件 (*.wav);;所有文件 (*)"));
        default:
            return QFileDialog::getOpenFileName(parent, title, {}, Utf8("所有文件 (*)"));
    }
}

// The object name lets UpdateEnabling's findChild lookups and the setters' replacements reach
// buttons that are not kept in a field.
QPushButton* NamedButton(const char* caption, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(Utf8(caption), parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

// Order of steps: every tab is created before any control so the tab order follows the page enum;
// txtViewer and radViewer_ must exist before AddViewerChoice; pnlFont_ exists only after
// AddFontChooser; the sound drop-downs and WAV boxes must exist before AddSoundTests; the
// stretches go last so they stay below all content; UpdateEnabling runs last because it reads
// chkLog, the sound lists and the list-editor buttons.
TfrmPref::TfrmPref(const TPreferenceValues& values, const QFont& paneFont, QWidget* parent)
    : QDialog(parent), values_(values) {
    setObjectName("TfrmPref");
    setWindowTitle(Utf8("偏好设置"));
    // Default chooser opens the desktop's dialogs; SetChooser can replace it after construction,
    // since the lambda in each browse button calls chooser_ at click time.
    chooser_ = [this](TPreferenceChooser kind, const QString& title) {
        return DesktopChooser(this, kind, title);
    };
    // Yields nullopt when the font dialog is cancelled, so the sample keeps its font.
    fontChooser_ = [this](const QFont& current) -> std::optional<QFont> {
        bool ok = false;
        QFont font = QFontDialog::getFont(&ok, current, this);
        return ok ? std::optional<QFont>(font) : std::nullopt;
    };
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl");
    layout->addWidget(pages_);
    // Creating each page here, in enum order, fixes the tab order even if the table lists a later
    // page first.
    for (int page = 0; page < kPreferencePageCount; ++page)
        PageLayout(static_cast<TPreferencePage>(page));
    for (const TPreferenceControl& control : PreferenceControls()) AddControl(control);
    AddViewerChoice();
    AddFontChooser();
    pnlFont_->setFont(paneFont);
    AddSkipEditor();
    AddEditorList();
    AddSoundTests();
    AddNoProxyList();
    // Stretch at the end of each page keeps its content packed at the top.
    for (int page = 0; page < kPreferencePageCount; ++page) pageLayouts_[page]->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = NamedButton("确定(&O)", "btnOK", this);
    QPushButton* cancel = NamedButton("取消(&N)", "btnCancel", this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // OK goes through the overridden accept, which may keep the dialog open; Cancel rejects
    // straight away, so values_ keeps what the constructor was given.
    connect(ok, &QPushButton::clicked, this, Guarded([this] { accept(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the first enabled state from the values just loaded, since the signals connected above
    // fire only on later changes.
    UpdateEnabling();
}

// Returns the layout of a page, creating its tab on the first call; widget names follow the page
// index, for example "Page2".
QBoxLayout* TfrmPref::PageLayout(TPreferencePage page) {
    const int index = static_cast<int>(page);
    auto found = pageLayouts_.find(index);
    if (found != pageLayouts_.end()) return found->second;
    auto* widget = new QWidget(pages_);
    widget->setObjectName(QStringLiteral("Page%1").arg(index));
    pages_->addTab(widget, Utf8(PreferencePageCaption(page)));
    auto* layout = new QVBoxLayout(widget);
    pageLayouts_[index] = layout;
    return layout;
}

// An empty group name places the control on the page itself. Otherwise one group box exists per
// page and group name, created when first asked for and appended to the page at that moment, so
// groups appear in the table's order; the same name on two pages gives two boxes.
QBoxLayout* TfrmPref::GroupLayout(TPreferencePage page, const char* group) {
    if (*group == '\0') return PageLayout(page);
    const auto key = std::make_pair(static_cast<int>(page), std::string(group));
    auto found = groupLayouts_.find(key);
    if (found != groupLayouts_.end()) return found->second;
    auto* box = new QGroupBox(Utf8(group), pages_->widget(static_cast<int>(page)));
    auto* layout = new QVBoxLayout(box);
    PageLayout(page)->addWidget(box);
    groupLayouts_[key] = layout;
    return layout;
}

// Builds one table control inside its page or group; text, password and number kinds all become
// line edits.
void TfrmPref::AddControl(const TPreferenceControl& control) {
    QBoxLayout* layout = GroupLayout(control.page, control.group);
    switch (control.kind) {
        case TPreferenceKind::Check: {
            // The parent is the widget of the chosen layout, either a group box or the page.
            auto* box = new QCheckBox(Utf8(control.caption), layout->parentWidget());
            box->setObjectName(control.name);
            box->setChecked(CheckedIn(control, values_.settings));
            layout->addWidget(box);
            controls_[control.name] = box;
            // Only the logging box changes what is enabled elsewhere, so it alone reruns
            // UpdateEnabling.
            if (control.name == std::string_view("chkLog"))
                connect(box, &QCheckBox::toggled, this, Guarded([this] { UpdateEnabling(); }));
            break;
        }
        case TPreferenceKind::Text:
        case TPreferenceKind::Password:
        case TPreferenceKind::Number:
            AddTextBox(control, layout);
            break;
        case TPreferenceKind::Choice:
            AddChoice(control, layout);
            break;
        case TPreferenceKind::Radio:
            AddRadios(control, layout);
            break;
    }
}

// Puts caption, line edit and, if needed, a browse button on one row; the edit gets stretch 1 so
// it takes the free width.
void TfrmPref::AddTextBox(const TPreferenceControl& control, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    auto* box = new QLineEdit(ToQString(TextIn(control, values_.settings)), pages_);
    box->setObjectName(control.name);
    if (control.kind == TPreferenceKind::Password) box->setEchoMode(QLineEdit::Password);
    // radViewer_ is set only here, and AddViewerChoice uses it afterwards.
    if (control.chooser == TPreferenceChooser::Viewer) {
        // The viewer box's caption is a radio button: the other one picks the default viewer.
        radViewer_ = new QRadioButton(Utf8(control.caption), pages_);
        radViewer_->setObjectName("radViewer");
        row->addWidget(radViewer_);
    } else {
        auto* caption = new QLabel(Utf8(control.caption), pages_);
        // The buddy makes the caption's mnemonic move focus to the box.
        caption->setBuddy(box);
        row->addWidget(caption);
    }
    row->addWidget(box, 1);
    if (control.chooser != TPreferenceChooser::None) AddBrowseButton(box, control.chooser, row);
    controls_[control.name] = box;
}

// The button's name is the box's name plus "Browse"; UpdateEnabling looks up the log and WAV
// browse buttons by that name.
QPushButton* TfrmPref::AddBrowseButton(QLineEdit* box, TPreferenceChooser kind, QBoxLayout* row) {
    auto* button = NamedButton("...", box->objectName() + "Browse", pages_);
    // Narrow enough for the "..." caption: the width of four dots plus 16 pixels of margin.
    button->setMaximumWidth(button->fontMetrics().horizontalAdvance("....") + 16);
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, Guarded([this, box, kind] {
                const QString chosen = chooser_(kind, ChooserTitle(kind));
                // An empty result (cancelled) leaves the box as it was.
                if (chosen.isEmpty()) return;
                // A chosen log folder is turned into a log file path by LogFileInFolder; every
                // other kind stores the chosen path itself.
                box->setText(kind == TPreferenceChooser::LogFolder
                                 ? ToQString(LogFileInFolder(FromQString(chosen)))
                                 : chosen);
                // Browsing for a viewer also selects the radio for a named viewer, because the
                // viewer text would otherwise be cleared on OK.
                if (kind == TPreferenceChooser::Viewer && radViewer_) radViewer_->setChecked(true);
            }));
    return button;
}

// The row is kept in choiceRows_ so AddSoundTests can put a test button after the drop-down.
void TfrmPref::AddChoice(const TPreferenceControl& control, QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    auto* list = new QComboBox(pages_);
    list->setObjectName(control.name);
    for (const char* choice : control.choices) list->addItem(Utf8(choice));
    // The drop-down's index is the choice value; CollectValues writes currentIndex back through
    // SetChoice.
    list->setCurrentIndex(ChoiceIn(control, values_.settings));
    auto* caption = new QLabel(Utf8(control.caption), pages_);
    caption->setBuddy(list);
    row->addWidget(caption);
    row->addWidget(list, 1);
    controls_[control.name] = list;
    choiceRows_[control.name] = row;
    // Any change of choice can turn the WAV boxes on or off.
    connect(list, &QComboBox::currentIndexChanged, this, Guarded([this] { UpdateEnabling(); }));
}

// Radio choices get a titled box with an exclusive button group; each button's id is its choice
// index, which CollectValues reads through checkedId.
void TfrmPref::AddRadios(const TPreferenceControl& control, QBoxLayout* layout) {
    auto* box = new QGroupBox(Utf8(control.caption), pages_);
    box->setObjectName(control.name);
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(box);
    // Long lists (the firewall schemes) take two columns.
    const int columns = control.choices.size() > 3 ? 2 : 1;
    // Radios fill column by column: 5 choices give 2 columns and (5 + 1) / 2 = 3 rows, so choices
    // 0 to 2 go down column 0 and choices 3 and 4 go down column 1; 3 choices give 1 column of 3
    // rows.
    const int rows = (static_cast<int>(control.choices.size()) + columns - 1) / columns;
    for (int i = 0; i < static_cast<int>(control.choices.size()); ++i) {
        auto* radio = new QRadioButton(Utf8(control.choices[i]), box);
        radio->setObjectName(QStringLiteral("%1_%2").arg(control.name).arg(i));
        group->addButton(radio, i);
        grid->addWidget(radio, i % rows, i / rows);
    }
    group->button(ChoiceIn(control, values_.settings))->setChecked(true);
    layout->addWidget(box);
    // controls_ holds the group box, which is neither a check box, drop-down nor line edit, so
    // CollectValues reads radio choices through radioGroups_.
    controls_[control.name] = box;
    radioGroups_[control.name] = group;
}

// Pairs the default-viewer radio with radViewer_ in one exclusive group; it relies on txtViewer
// and radViewer_ having been made by the table loop.
void TfrmPref::AddViewerChoice() {
    auto* viewer = qobject_cast<QLineEdit*>(controls_["txtViewer"]);
    radDefault_ = new QRadioButton(Utf8("使用默认查看器"), pages_);
    radDefault_->setObjectName("radDefault");
    PageLayout(TPreferencePage::General)->addWidget(radDefault_);
    auto* group = new QButtonGroup(this);
    group->addButton(radViewer_);
    group->addButton(radDefault_);
    (values_.settings.viewer.empty() ? radDefault_ : radViewer_)->setChecked(true);
    // Choosing the default empties the viewer box; CollectLists also clears the stored viewer
    // whenever this radio is checked.
    connect(radDefault_, &QRadioButton::toggled, this, Guarded([viewer](bool on) {
                if (on) viewer->clear();
            }));
}

// The sample label's font is the only record of the chosen font; ChosenFont and CollectLists both
// read it from pnlFont_.
void TfrmPref::AddFontChooser() {
    auto* row = new QHBoxLayout;
    PageLayout(TPreferencePage::View)->addLayout(row);
    QPushButton* button = NamedButton("字体(&F)", "btnFont", pages_);
    pnlFont_ = new QLabel(QStringLiteral("Quillon"), pages_);
    pnlFont_->setObjectName("pnlFont");
    pnlFont_->setFrameShape(QFrame::Panel);
    pnlFont_->setAlignment(Qt::AlignCenter);
    row->addWidget(button);
    row->addWidget(pnlFont_, 1);
    connect(button, &QPushButton::clicked, this, Guarded([this] {
                // The font chooser starts from the sample's current font; cancelling leaves it
                // unchanged.
                if (std::optional<QFont> font = fontChooser_(pnlFont_->font()))
                    pnlFont_->setFont(*font);
            }));
}

QFont TfrmPref::ChosenFont() const {
    return pnlFont_->font();
}

// Adds the skip-mask editor: a multi-select list, a name box and Add/Delete buttons.
void TfrmPref::AddSkipEditor() {
    QBoxLayout* page = PageLayout(TPreferencePage::Skip);
    auto* text =
        new QLabel(Utf8("这个跳过列表允许你使用通配符定义一个不被传输的文件名和目录列表."), pages_);
    text->setWordWrap(true);
    // Inserted at index 0 so the text sits above anything the table already put on this page.
    page->insertWidget(0, text);
    auto* row = new QHBoxLayout;
    page->addLayout(row);
    SkipList_ = new QListWidget(pages_);
    SkipList_->setObjectName("SkipList");
    SkipList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (const std::string& mask : values_.settings.skipList) SkipList_->addItem(ToQString(mask));
    auto* side = new QVBoxLayout;
    txtSkipName_ = new QLineEdit(pages_);
    txtSkipName_->setObjectName("txtSkipName");
    btnAddSkip_ = NamedButton("添加(&A)", "btnAddSkip", pages_);
    btnDeleteSkip_ = NamedButton("删除(&D)", "btnDeleteSkip", pages_);
    side->addWidget(txtSkipName_);
    side->addWidget(btnAddSkip_);
    side->addWidget(btnDeleteSkip_);
    side->addStretch(1);
    row->addWidget(SkipList_, 1);
    row->addLayout(side);
    // Starts disabled because nothing is selected; Add is enabled by UpdateEnabling only while the
    // name box holds text.
    btnDeleteSkip_->setEnabled(false);
    connect(txtSkipName_, &QLineEdit::textChanged, this, Guarded([this] { UpdateEnabling(); }));
    connect(btnAddSkip_, &QPushButton::clicked, this, Guarded([this] {
                SkipList_->addItem(txtSkipName_->text());
                txtSkipName_->clear();
            }));
    connect(SkipList_, &QListWidget::itemSelectionChanged, this,
            Guarded([this] { btnDeleteSkip_->setEnabled(!SkipList_->selectedItems().isEmpty()); }));
    connect(btnDeleteSkip_, &QPushButton::clicked, this, Guarded([this] {
                // Deleting the selected items also removes them from the list; with no selection
                // left, Delete is disabled.
                qDeleteAll(SkipList_->selectedItems());
                btnDeleteSkip_->setEnabled(false);
            }));
}

// Adds the editor table: one row per entry with extensions in column 0 and the program in column
// 1, which is the order CollectLists reads back.
void TfrmPref::AddEditorList() {
    QBoxLayout* page = PageLayout(TPreferencePage::Editors);
    EditorList_ = new QTreeWidget(pages_);
    EditorList_->setObjectName("EditorList");
    EditorList_->setRootIsDecorated(false);
    EditorList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    EditorList_->setHeaderLabels({Utf8("扩展名"), Utf8("编辑器")});
    for (const EditorEntry& entry : values_.editors)
        EditorList_->addTopLevelItem(new QTreeWidgetItem(
            QStringList{ToQString(entry.extensions), ToQString(entry.program)}));
    // Index 0 with stretch 1 puts the tree above other content on the page and lets it take the
    // spare height.
    page->insertWidget(0, EditorList_, 1);

    auto* row = new QHBoxLayout;
    // The entry row goes directly below the tree.
    page->insertLayout(1, row);
    txtEditExtension_ = new QLineEdit(pages_);
    txtEditExtension_->setObjectName("txtEditExtension");
    txtEditEditor_ = new QLineEdit(pages_);
    txtEditEditor_->setObjectName("txtEditEditor");
    row->addWidget(new QLabel(Utf8("扩展名:"), pages_));
    row->addWidget(txtEditExtension_);
    row->addWidget(new QLabel(Utf8("(.htm;.html)"), pages_));
    row->addWidget(new QLabel(Utf8("编辑器:"), pages_));
    row->addWidget(txtEditEditor_, 1);
    // This browse button is named "txtEditEditorBrowse" and uses the Program chooser.
    AddBrowseButton(txtEditEditor_, TPreferenceChooser::Program, row);
    btnAddEditor_ = NamedButton("添加(&A)", "btnAddEditor", pages_);
    btnDelEditor_ = NamedButton("删除(&D)", "btnDelEditor", pages_);
    row->addWidget(btnAddEditor_);
    row->addWidget(btnDelEditor_);
    btnDelEditor_->setEnabled(false);
    // Add needs both texts, so changes in either box rerun UpdateEnabling.
    for (QLineEdit* box : {txtEditExtension_, txtEditEditor_})
        connect(box, &QLineEdit::textChanged, this, Guarded([this] { UpdateEnabling(); }));
    connect(btnAddEditor_, &QPushButton::clicked, this, Guarded([this] {
                EditorList_->addTopLevelItem(new QTreeWidgetItem(
                    QStringList{txtEditExtension_->text(), txtEditEditor_->text()}));
                txtEditExtension_->clear();
                txtEditEditor_->clear();
            }));
    connect(EditorList_, &QTreeWidget::itemSelectionChanged, this, Guarded([this] {
                btnDelEditor_->setEnabled(!EditorList_->selectedItems().isEmpty());
            }));
    connect(btnDelEditor_, &QPushButton::clicked, this, Guarded([this] {
                // Deletes every selected row, then disables Delete since nothing stays selected.
                qDeleteAll(EditorList_->selectedItems());
                btnDelEditor_->setEnabled(false);
            }));
}

// Each entry names a sound drop-down, its WAV box and the test button to add; both named controls
// come from the table loop and the drop-down's row from choiceRows_.
void TfrmPref::AddSoundTests() {
    const struct {
        const char* list;
        const char* wav;
        const char* button;
    } kSounds[] = {{"cboConnectSound", "txtConnectWAV", "btnTestConnectSound"},
                   {"cboTransferSound", "txtTransferWav", "btnTestTransferSound"}};
    for (const auto& sound : kSounds) {
        auto* list = qobject_cast<QComboBox*>(controls_[sound.list]);
        auto* wav = qobject_cast<QLineEdit*>(controls_[sound.wav]);
        QPushButton* test = NamedButton("!", sound.button, pages_);
        test->setToolTip(Utf8("试听"));
        test->setMaximumWidth(test->fontMetrics().horizontalAdvance("!!!!") + 16);
        choiceRows_[sound.list]->addWidget(test);
        connect(test, &QPushButton::clicked, this, Guarded([this, list, wav] {
                    // Without a sound test set the button does nothing; otherwise it gets the
                    // current choice index and the WAV box's text.
                    if (soundTest_) soundTest_(list->currentIndex(), FromQString(wav->text()));
                }));
    }
}

// Adds the no-proxy memo, which holds one host per line.
void TfrmPref::AddNoProxyList() {
    QBoxLayout* page = PageLayout(TPreferencePage::Proxy);
    page->addWidget(new QLabel(Utf8("无代理主机:"), pages_));
    MemoProxy_ = new QPlainTextEdit(pages_);
    MemoProxy_->setObjectName("MemoProxy");
    QStringList lines;
    for (const std::string& host : values_.settings.noProxyHosts) lines << ToQString(host);
    MemoProxy_->setPlainText(lines.join('\n'));
    page->addWidget(MemoProxy_);
}

// Applies the enabling rules: the log file box, its browse button and the timestamp box follow
// chkLog; each WAV box and its browse button are usable only while its drop-down is on
// kWavSoundChoice; Add buttons need non-empty input.
void TfrmPref::UpdateEnabling() {
    const bool logging = qobject_cast<QCheckBox*>(controls_["chkLog"])->isChecked();
    for (const char* name : {"txtLogFile", "txtLogFileBrowse", "chkTimestamp"})
        if (QWidget* control = findChild<QWidget*>(name)) control->setEnabled(logging);
    for (const auto& [list, wav] : {std::pair{"cboConnectSound", "txtConnectWAV"},
                                    std::pair{"cboTransferSound", "txtTransferWav"}}) {
        const bool wavChosen =
            qobject_cast<QComboBox*>(controls_[list])->currentIndex() == kWavSoundChoice;
        controls_[wav]->setEnabled(wavChosen);
        findChild<QWidget*>(QString::fromUtf8(wav) + "Browse")->setEnabled(wavChosen);
    }
    // The pointer checks allow this to run before the skip and editor lists are built.
    if (btnAddSkip_) btnAddSkip_->setEnabled(!txtSkipName_->text().isEmpty());
    if (btnAddEditor_)
        btnAddEditor_->setEnabled(!txtEditExtension_->text().isEmpty() &&
                                  !txtEditEditor_->text().isEmpty());
}

// Writes each table control back into values_.settings, choosing by the widget's type; every
// control is written, but only the first refused text sets the message and refused, and refused
// stays untouched when nothing is refused.
std::string TfrmPref::CollectValues(QWidget*& refused) {
    std::string firstRefusal;
    for (const TPreferenceControl& control : PreferenceControls()) {
        QWidget* widget = controls_[control.name];
        if (auto* box = qobject_cast<QCheckBox*>(widget)) {
            SetChecked(control, values_.settings, box->isChecked());
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            SetChoice(control, values_.settings, list->currentIndex());
        } else if (auto* text = qobject_cast<QLineEdit*>(widget)) {
            // SetText returns a non-empty reason when it refuses the text.
            std::string why = SetText(control, values_.settings, FromQString(text->text()));
            if (!why.empty() && firstRefusal.empty()) {
                firstRefusal = why;
                refused = text;
            }
        } else if (radioGroups_.count(control.name)) {
            // Radio boxes reach here because qobject_cast finds no check box, drop-down or line
            // edit in a group box.
            SetChoice(control, values_.settings, radioGroups_[control.name]->checkedId());
        }
    }
    return firstRefusal;
}

// Copies the hand-made parts back; each list is cleared and rebuilt in the widget's order.
void TfrmPref::CollectLists() {
    Settings& s = values_.settings;
    if (radDefault_->isChecked()) s.viewer.clear();
    s.fontName = FromQString(pnlFont_->font().family());
    // A font sized in pixels has no point size; the stored size then stays as it was.
    if (pnlFont_->font().pointSize() > 0) s.fontSize = pnlFont_->font().pointSize();
    s.skipList.clear();
    for (int i = 0; i < SkipList_->count(); ++i)
        s.skipList.push_back(FromQString(SkipList_->item(i)->text()));
    values_.editors.clear();
    for (int i = 0; i < EditorList_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = EditorList_->topLevelItem(i);
        values_.editors.push_back({FromQString(row->text(0)), FromQString(row->text(1))});
    }
    s.noProxyHosts.clear();
    // Every line becomes an entry, blank ones included.
    for (const QString& line : MemoProxy_->toPlainText().split('\n'))
        s.noProxyHosts.push_back(FromQString(line));
}

// On a refused text, the settings read so far stay in values_ and the dialog stays open, and the
// next OK reads every control again.
void TfrmPref::accept() {
    QWidget* refused = nullptr;
    const std::string why = CollectValues(refused);
    if (!why.empty()) {
        // The page with the box comes forward, so the user sees what to correct.
        for (int page = 0; page < pages_->count(); ++page)
            if (pages_->widget(page)->isAncestorOf(refused)) pages_->setCurrentIndex(page);
        // The warning uses the dialog's title as its caption.
        QMessageBox::warning(this, windowTitle(), ToQString(why));
        refused->setFocus();
        return;
    }
    // Lists are copied only once every table value has been accepted.
    CollectLists();
    QDialog::accept();
}

}  // namespace quillon
