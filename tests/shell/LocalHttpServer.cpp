/*
 * Serves canned HTTP replies on the loopback address for tests. The constructor listens on a port
 * the system picks. Accept buffers each connection's bytes until the blank line that ends the
 * headers. Answer then records the requested path and replies from the route table, or with 404
 * for an unknown path.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>

TLocalHttpServer::TLocalHttpServer()
{
    // With no port given, the system picks a free one; Url reads it back with serverPort.
    FServer.listen(QHostAddress::LocalHost);
    connect(&FServer, &QTcpServer::newConnection, this, &TLocalHttpServer::Accept);
}

QString TLocalHttpServer::Url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FServer.serverPort()).arg(path);
}

void TLocalHttpServer::Accept()
{
    while (QTcpSocket* socket = FServer.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            FRequests[socket] += socket->readAll();
            if (FRequests[socket].contains("\r\n\r\n")) {
                Answer(socket);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TLocalHttpServer::Answer(QTcpSocket* socket)
{
    const QByteArray request = FRequests.take(socket);
    const QList<QByteArray> requestLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine[1]) : QString();
    requestedPaths << path;
    const Route route = FRoutes.value(path, Route{404, "not found", {}, -1});
    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + " Test\r\n";
    response += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    if (!route.location.isEmpty()) {
        response += "Location: " + route.location + "\r\n";
    }
    response += "Connection: close\r\n\r\n";
    // A stalled route still announces the full Content-Length but sends only part of the body, say
    // 10 of 100 bytes, and keeps the connection open, so the client waits.
    if (route.stallAfter >= 0) {
        socket->write(response + route.body.left(route.stallAfter));
        return;  // the rest never comes
    }
    socket->write(response + route.body);
    socket->disconnectFromHost();
}
