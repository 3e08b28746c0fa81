// What a product shows on the framework's pages and where its maker's site is.
#pragma once

#include <QString>

struct TProductInfo {
    QString title;          // the application title
    QString makerHomeURL;   // the maker's home page, behind the logo
    QString makerHostName;  // the host of the maker's site, whose links are localised
    QString supportEmail;   // shown on the About page
};
