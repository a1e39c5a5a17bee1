// A small update site on 127.0.0.1 for the update check's tests and pictures: pages from a
// table, served over HTTP/1.1 by the calling thread's event loop, stopped with the object.
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <string>
#include <vector>

namespace tvk_model_test {

/// A small HTTP site on 127.0.0.1 that serves pages from a table, answering GET and HEAD; a
/// page can also be cut midway (the connection closed after half its body), stall midway
/// (half its body, then nothing), never be answered, or never end (its body sent again and
/// again, without a length, as long as the client reads).
class LocalSite {
 public:
  enum class Mode { Serve, CutMidway, StallMidway, Silent, Endless };
  struct Page {
    QByteArray body;
    Mode mode = Mode::Serve;
  };

  LocalSite()
  {
    m_listening = m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(&m_server);
        QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { OnRequest(socket); });
      }
    });
  }
  /// False when no port could be opened.
  bool Listening() const { return m_listening; }
  std::wstring Base() const
  {
    return L"http://127.0.0.1:" + std::to_wstring(m_server.serverPort()) + L"/Torvik/versions/v13.0/";
  }
  void Set(const std::string& name, Page page) { m_pages["/Torvik/versions/v13.0/" + name] = std::move(page); }
  /// Every request line received ("GET /…").
  std::vector<std::string> requests;

 private:
  void OnRequest(QTcpSocket* socket)
  {
    QByteArray& pending = m_buffers[socket];
    pending += socket->readAll();
    if (!pending.contains("\r\n\r\n")) return;
    const QList<QByteArray> words = pending.left(pending.indexOf("\r\n")).split(' ');
    pending.clear();
    if (words.size() < 2) return;
    const std::string method = words[0].toStdString(), path = words[1].toStdString();
    requests.push_back(method + " " + path);
    const auto page = m_pages.find(path);
    if (page == m_pages.end()) {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->disconnectFromHost();
      return;
    }
    if (page->second.mode == Mode::Silent) return;
    const QByteArray& body = page->second.body;
    if (page->second.mode == Mode::Endless) {
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
      const QByteArray chunk = body;
      // More as soon as the last went out: the site's own buffer stays one chunk.
      QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket, chunk] {
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() == 0) socket->write(chunk);
      });
      socket->write(chunk);
      return;
    }
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\n\r\n");
    if (method == "HEAD") {
      socket->disconnectFromHost();
      return;
    }
    if (page->second.mode == Mode::Serve) {
      socket->write(body);
      socket->disconnectFromHost();
      return;
    }
    socket->write(body.left(body.size() / 2));
    socket->flush();
    if (page->second.mode == Mode::CutMidway) socket->disconnectFromHost();
  }

  QTcpServer m_server;
  bool m_listening = false;
  std::map<std::string, Page> m_pages;
  std::map<QTcpSocket*, QByteArray> m_buffers;
};

}  // namespace tvk_model_test
