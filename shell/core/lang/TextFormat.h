// Formatting of slot texts. A loaded text is data, never a format string: only
// the placeholders of the English default ("%s", "%d", "%u", "%.0n") are
// substituted, with the arguments the default expects, and "%%" gives "%".
// A translation whose placeholders differ from the default's is not used.
// In a right-to-left text, every "%s" argument is put in a directional isolate
// (U+2068 ... U+2069), so that paths read left to right inside it.
#pragma once

#include "TextSlot.h"

#include <QString>
#include <concepts>
#include <initializer_list>
#include <variant>

class TTextArg {
public:
    TTextArg(const QString& text) : FValue(text) {}
    TTextArg(const char* text) : FValue(QString::fromUtf8(text)) {}
    template <std::integral T>
    TTextArg(T number)
    {
        if constexpr (std::is_signed_v<T>) {
            FValue = static_cast<qint64>(number);
        } else {
            FValue = static_cast<quint64>(number);
        }
    }
    // The argument as the placeholder `conversion` ('s', 'd', 'u' or 'n') writes it.
    QString Render(QChar conversion) const;

private:
    std::variant<QString, qint64, quint64> FValue;
};

// Whether `text` has the placeholders of `englishDefault`, in the same order.
bool SamePlaceholders(const QString& text, const QString& englishDefault);

// The slot's text with its placeholders filled from `args`, in order.
QString FormatText(const TTextSlot& slot, std::initializer_list<TTextArg> args);

// `text` with its placeholders filled, provided they are those of `englishDefault`;
// otherwise the default is formatted instead.
QString FormatText(const QString& text, const QString& englishDefault, std::initializer_list<TTextArg> args);
