// The framework's settings: the user's choices kept between runs under the
// settings key named after the program (GetRegAppName), group "Misc".
#pragma once

#include <QString>

struct TLinkAddresses {
    QString product;
    QString support;
    QString facebook;
    QString feedback;
};

class TMarlSetting {
public:
    // `regAppName` names the key; `defaultLinks` are the link addresses used
    // when none are stored.
    TMarlSetting(QString regAppName, TLinkAddresses defaultLinks);
    virtual ~TMarlSetting() = default;

    QString OpenDirectory;
    int OpenFilterIndex = 1;
    int SaveFilterIndex = 1;
    bool OpenFixed = false;
    QString TempDir;
    int BufSize = 512;
    bool AutoUpdate = true;
    QString Language;
    QString ProductURL;
    QString SupportURL;
    QString FacebookURL;
    QString FeedbackURL;
    // Read only: the update server ("https://host[:port]") and the public key
    // that signs its installers; their defaults are built in.
    QString UpdateServer;
    QString UpdatePublicKey;

    virtual QString GetDefaultOpenDirectory() const = 0;
    virtual void SaveSetting();
    virtual void LoadSetting();

    // The system's folder for temporary files, with a trailing "/".
    static QString DefaultTempDir();

protected:
    QString FRegAppName;
    TLinkAddresses FDefaultLinks;
};
