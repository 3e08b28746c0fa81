/*
 * Runs checks over a window's controls that are visible relative to the window, so a hidden group
 * also hides everything inside it. The text check gathers each control's shown texts, lays them
 * out in the control's font and reports characters that no font can draw. The size check compares
 * each caption's needed size with the control's actual size. The accelerator check groups controls
 * by mnemonic key and reports every pair that shares one. Each check returns one readable line per
 * finding, named by object name, so an empty list means the window passed.
 */
#include "WindowChecks.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGlyphRun>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QRawFont>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTreeWidget>

namespace {

// `findChildren` searches all levels; `isVisibleTo` judges visibility relative to the window, so
// the checks work before the window is ever shown on screen.
QList<const QWidget*> VisibleControls(const QWidget& window)
{
    QList<const QWidget*> controls;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->isVisibleTo(&window)) {
            controls << widget;
        }
    }
    return controls;
}

// The caption as drawn: without markup and without the accelerator's "&".
QString ShownText(const QString& caption, bool richText)
{
    // In plain captions "&&" draws a single "&" and a lone "&" marks the accelerator, so "Save &&
    // &Quit" becomes "Save & Quit". The \x01 keeps the doubled ampersand while the lone ones are
    // removed.
    QString text = richText ? QTextDocumentFragment::fromHtml(caption).toPlainText() : caption;
    if (!richText) {
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
    }
    return text;
}

// What the control shows in its font.
QStringList ShownTexts(const QWidget& control)
{
    // The tooltip is checked too, and an empty one is dropped again at the end.
    QStringList texts{control.toolTip()};
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        // Judges AutoText the same way QLabel does, with `mightBeRichText`.
        texts << ShownText(label->text(), label->textFormat() == Qt::RichText ||
                                              (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        texts << ShownText(button->text(), false);
    } else if (const auto* box = qobject_cast<const QGroupBox*>(&control)) {
        texts << ShownText(box->title(), false);
    } else if (const auto* list = qobject_cast<const QComboBox*>(&control)) {
        for (int i = 0; i < list->count(); ++i) {
            texts << list->itemText(i);
        }
    } else if (const auto* tree = qobject_cast<const QTreeWidget*>(&control)) {
        for (int i = 0; i < tree->columnCount(); ++i) {
            texts << tree->headerItem()->text(i);
        }
    }
    texts.removeAll(QString());
    return texts;
}

// A font that draws boxes: what text falls back to when no installed font
// has its script. It has no character map, and so claims every character.
bool DrawsBoxes(const QRawFont& font) { return font.fontTable("cmap").isEmpty(); }

// The characters of `text` that no font the layout picked for it can draw:
// glyph 0 (".notdef") of a real font, or the box font.
QList<char32_t> Undrawable(const QString& text, const QFont& font)
{
    // A very wide line means lines break only at explicit line breaks. The glyph runs then show
    // which fonts, fallbacks included, the layout chose for each piece of text.
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
    }
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    const bool anyMissing = std::any_of(runs.begin(), runs.end(), [](const QGlyphRun& run) {
        return DrawsBoxes(run.rawFont()) || run.glyphIndexes().contains(0);
    });
    QList<char32_t> missing;
    // A quick exit: if no run uses the box font or glyph 0, every character was drawn.
    if (!anyMissing) {
        return missing;
    }
    for (const char32_t character : text.toUcs4()) {
        const QChar::Category category = QChar::category(character);
        // Spaces, format and control characters draw no glyph, so they are never counted as
        // missing.
        if (QChar::isSpace(character) || category == QChar::Other_Format || category == QChar::Other_Control) {
            continue;
        }
        // A character counts as drawable if any real font among the runs has it. Each missing
        // character is reported once, in the order it first appears.
        const bool drawable = std::any_of(runs.begin(), runs.end(), [character](const QGlyphRun& run) {
            return !DrawsBoxes(run.rawFont()) && run.rawFont().supportsCharacter(character);
        });
        if (!drawable && !missing.contains(character)) {
            missing << character;
        }
    }
    return missing;
}

QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString SizeText(const QSize& size) { return QStringLiteral("%1x%2").arg(size.width()).arg(size.height()); }

}  // namespace

QStringList MissingGlyphs(const QWidget& window)
{
    QStringList problems;
    for (const QWidget* control : VisibleControls(window)) {
        for (const QString& text : ShownTexts(*control)) {
            const QList<char32_t> missing = Undrawable(text, control->font());
            if (missing.isEmpty()) {
                continue;
            }
            QStringList codes;
            for (const char32_t character : missing) {
                // At least four hex digits, upper case: 0x4e2d becomes "U+4E2D", and 0x1f600
                // becomes "U+1F600".
                codes << QStringLiteral("U+%1").arg(static_cast<uint>(character), 4, 16, QLatin1Char('0')).toUpper();
            }
            problems << control->objectName() + QStringLiteral(": ") + Quoted(text) + QStringLiteral(" lacks ") +
                            codes.join(QStringLiteral(", "));
        }
    }
    return problems;
}

QStringList CaptionsThatDoNotFit(const QWidget& window)
{
    QStringList problems;
    for (const QWidget* control : VisibleControls(window)) {
        QString caption;
        QSize needed;
        if (const auto* label = qobject_cast<const QLabel*>(control)) {
            caption = label->text();
            // A wrapping label is measured at its current width, where only the height can fall
            // short; any other label or button is measured by its size hint.
            needed = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            caption = button->text();
            needed = button->sizeHint();
        }
        // Skips controls that are neither labels nor buttons, and captions left empty.
        if (caption.isEmpty()) {
            continue;
        }
        if (needed.width() > control->width() || needed.height() > control->height()) {
            problems << control->objectName() + QStringLiteral(": ") + Quoted(caption) + QStringLiteral(" needs ") +
                            SizeText(needed) + QStringLiteral(", has ") + SizeText(control->size());
        }
    }
    return problems;
}

QStringList AcceleratorClashes(const QWidget& window)
{
    QMap<QString, QStringList> byKey;
    for (const QWidget* control : VisibleControls(window)) {
        QString caption;
        // A label's accelerator moves focus to its buddy, so labels without a buddy are left out.
        if (const auto* label = qobject_cast<const QLabel*>(control); label != nullptr && label->buddy() != nullptr) {
            caption = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
            caption = button->text();
        } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
            caption = box->title();
        }
        // Returns Alt plus the letter after a lone "&", and an empty sequence when the caption has
        // none; its text is then, for example, "Alt+S".
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (!key.isEmpty()) {
            byKey[key.toString()] << control->objectName();
        }
    }
    QStringList clashes;
    // The map is ordered by key text and the names are sorted, so the output is stable. Three
    // controls on one key give three lines, one for each pair.
    for (auto it = byKey.begin(); it != byKey.end(); ++it) {
        QStringList controls = it.value();
        controls.sort();
        for (int i = 0; i < controls.size(); ++i) {
            for (int j = i + 1; j < controls.size(); ++j) {
                // Keeps only the part after the last "+", so "Alt+S" is reported as "S".
                clashes << it.key().section(QLatin1Char('+'), -1) + QStringLiteral(": ") + controls[i] +
                               QStringLiteral(", ") + controls[j];
            }
        }
    }
    return clashes;
}
