// Small operations the shell shares that need no window: names of files and
// settings, free space, texts, elapsed times and the tracking code of outgoing links.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>

// The bytes an unprivileged user may still write on the file system that
// holds `folder`; nothing when the folder cannot be examined.
std::optional<std::uint64_t> FreeBytesAt(const QString& folder);
// The part of `path` after its last "/".
QString ExtractFileName(const QString& path);
// `path` made absolute against the current folder, with "." and ".." resolved
// and a trailing "/" kept.
QString ExpandFileName(const QString& path);
// What tells two paths of one file apart from paths of two files: the path
// with every symbolic link resolved when the file exists, else
// ExpandFileName. Letter case counts, as it does on the file system.
QString FileIdentity(const QString& path);
// `name` without its extension: cut at the last "." when it comes after the last "/".
QString RemoveFileExt(const QString& name);
// The settings name of a program file: its file name without folder and
// extension, and without a final "64".
QString GetRegAppName(const QString& exeName);
// "<temporary folder>/File<n><ext>" for the smallest n at which no file
// exists yet; the file is not created.
QString GetUniqueTempFileName(const QString& ext);
// The extension (without its dot) of the first mask of entry `index`
// (1-based) of a "description|masks|..." filter; empty when there is no such entry.
QString GetFilterExt(const QString& filter, int index);
// Rich text as plain text: "<BR>" (any case) becomes a line break, every tag
// is removed, and the entities &lt; &gt; &quot; &#39; &amp; are decoded.
QString StripHtml(const QString& text);
// Replaces every `oldText` (exact case) by `newText` in every line, in place.
void ReplaceInLines(QStringList& lines, const QString& oldText, const QString& newText);
// Expands a time pattern for `elapsed`: quoted parts are copied, h, n, s and
// z give hours, minutes, seconds and milliseconds (hh, nn, ss, zzz with
// leading zeros), anything else is copied; then "%d" becomes the whole days.
QString FormatElapsedTime(const QString& pattern, std::chrono::milliseconds elapsed);

// The "TrackingCode" value of the program's settings; empty when absent.
QString GetTrackingCode();
// `url` with the campaign parameter "utm_source=<code>" added when there is a tracking code.
QString AddTrackingCode(const QString& url);
