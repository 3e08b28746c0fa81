// A small HTTP/1.1 server on 127.0.0.1 for tests: serves the routes it is
// given, 404 for anything else, and can stall a body part-way.
#pragma once

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

class TLocalHttpServer : public QObject {
    Q_OBJECT
public:
    struct Route {
        int status = 200;
        QByteArray body;
        QByteArray location;      // sent as Location (redirects)
        qint64 stallAfter = -1;   // when >= 0: send only this many bytes of the body, then wait
    };

    TLocalHttpServer();

    bool IsListening() const { return FServer.isListening(); }
    // "http://127.0.0.1:<port><path>".
    QString Url(const QString& path) const;
    QString Base() const { return Url(QString()); }
    void Serve(const QString& path, const Route& route) { FRoutes.insert(path, route); }
    void Serve(const QString& path, const QByteArray& body) { FRoutes.insert(path, Route{200, body, {}, -1}); }

    QStringList requestedPaths;

private:
    void Accept();
    void Answer(QTcpSocket* socket);

    QTcpServer FServer;
    QHash<QString, Route> FRoutes;
    QHash<QTcpSocket*, QByteArray> FRequests;
};
