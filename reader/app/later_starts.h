// The running reader's side of one reader per home: it answers the later
// starts on its home, brings its main window forward and unpacks the
// packets they name.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

namespace tavro {

class MainWindow;

class LaterStarts : public QObject {
  Q_OBJECT

 public:
  // Takes the listening socket (from ListenForLaterStarts); requests that
  // come before SetMainWindow wait for it.
  explicit LaterStarts(int listeningSocket);
  void SetMainWindow(MainWindow* main);

 private:
  void Accept();
  void Handle(const std::vector<std::string>& paths);

  QLocalServer server_;
  QPointer<MainWindow> main_;
  bool waitingForWindow_ = true;
  std::vector<std::string> waiting_;
};

}  // namespace tavro
