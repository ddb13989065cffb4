#include "reader/app/later_starts.h"

#include <QLocalSocket>
#include <memory>

#include "reader/shell/reader_instance.h"
#include "reader/shell/windows/main_window.h"

namespace tavro {

LaterStarts::LaterStarts(int listeningSocket) {
  setObjectName(QStringLiteral("laterStarts"));
  if (listeningSocket >= 0) server_.listen(listeningSocket);
  connect(&server_, &QLocalServer::newConnection, this, &LaterStarts::Accept);
}

void LaterStarts::SetMainWindow(MainWindow* main) {
  main_ = main;
  waitingForWindow_ = false;
  std::vector<std::string> waiting;
  waiting.swap(waiting_);
  if (!waiting.empty()) Handle(waiting);
}

void LaterStarts::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto received = std::make_shared<std::string>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
      const QByteArray bytes = socket->readAll();
      received->append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      const HandOverParse parse = DecodeHandOver(*received);
      if (parse.state == HandOverParse::State::Incomplete) return;
      if (parse.state == HandOverParse::State::Malformed) {
        socket->abort();
        return;
      }
      socket->write(kHandOverAnswer);
      socket->disconnectFromServer();
      // After the answer is on its way: the unpack may ask its questions.
      QMetaObject::invokeMethod(
          this, [this, paths = parse.paths] { Handle(paths); }, Qt::QueuedConnection);
    });
  }
}

void LaterStarts::Handle(const std::vector<std::string>& paths) {
  if (waitingForWindow_) {
    waiting_.insert(waiting_.end(), paths.begin(), paths.end());
    return;
  }
  if (!main_) return;
  if (main_->isMinimized()) main_->showNormal();
  main_->raise();
  main_->activateWindow();
  main_->OpenPackets(paths);
}

}  // namespace tavro
