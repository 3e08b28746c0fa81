// Fixed values of the PSD repair product: its title, its addresses and the
// values behind the option lists.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The maker's web host; links to it are sent to the current language's part of the site.
inline const QString kMakerHostName = QStringLiteral("www.quorvane.com");
inline const QString kProductTitle = QStringLiteral("Quorvane PSD Repair");
inline const QString kMakerHomeURL = QStringLiteral("https://www.quorvane.com/");
inline const QString kProductURL = QStringLiteral("https://www.quorvane.com/psd-repair/");
inline const QString kSupportURL = QStringLiteral("https://www.quorvane.com/support/");
inline const QString kFacebookURL = QStringLiteral("https://www.facebook.com/quorvane");
inline const QString kFeedbackURL = QStringLiteral("https://www.quorvane.com/feedback/");
inline const QString kSupportEmail = QStringLiteral("support@quorvane.com");

// Bits per channel at each position of the depth list.
inline constexpr std::array<std::uint16_t, 4> kDepthValues{1, 8, 16, 32};
// PSD colour mode at each position of the mode list (5 and 6 have none).
inline constexpr std::array<std::uint16_t, 8> kModeValues{0, 1, 2, 3, 4, 7, 8, 9};
