#include "one_window_test_home.h"

#include <sys/stat.h>

#include <QAction>

#include "reader/settings/program_options.h"
#include "reader/shell/windows/main_window.h"
#include "reader/workspace/windows/folder_tree_model.h"
#include "reader/workspace/windows/layout_switch.h"

namespace tavro {

testsupport::MessageSpec DemoMessage(const char* subject, const char* text,
                                     std::uint16_t conference) {
  testsupport::MessageSpec m;
  m.subject = subject;
  m.text = text;
  m.conference = conference;
  return m;
}

testsupport::PacketBuilder DemoBbs() {
  testsupport::ControlSpec control;
  control.bbsId = "DEMO";
  control.conferences = {{0, "Main Board"}, {7, "Modems"}};
  testsupport::PacketBuilder packet(control);
  packet.Add(DemoMessage("Welcome", "Hello and welcome\n", 0));
  packet.Add(DemoMessage("First modem", "My modem died\n", 7));
  packet.Add(DemoMessage("Second modem", "Try another cable\n", 7));
  packet.Add(DemoMessage("Third modem", "It works again\n", 7));
  return packet;
}

testsupport::PacketBuilder DemoWithAnswer() {
  testsupport::PacketBuilder demo = DemoBbs();
  testsupport::MessageSpec answer = DemoMessage("Re: First modem", "Which modem is it?\n", 7);
  answer.from = "ANNA";
  answer.reference = "2";  // the number of "First modem"
  demo.Add(answer);
  return demo;
}

QVariant UnreadOf(const FolderTreeModel* model, ConferenceSelector selector) {
  const QModelIndex row = model->IndexOf("DEMO", selector);
  return row.siblingAtColumn(FolderTreeModel::kUnreadColumn).data();
}

int TotalOf(const FolderTreeModel* model, ConferenceSelector selector) {
  const QModelIndex row = model->IndexOf("DEMO", selector);
  return row.siblingAtColumn(FolderTreeModel::kTotalColumn).data().toInt();
}

bool UseEditingScript(const testsupport::TempDir& temp) {
  const std::string editor = temp.File("editor");
  if (!temp.Write("editor", "#!/bin/sh\nprintf 'Edited text\\n' > \"$1\"\n") ||
      chmod(editor.c_str(), 0755) != 0) {
    return false;
  }
  Options().editorPath = editor;
  Options().editorSessionType = EditorSessionType::Direct;
  return true;
}

OneWindowView* StartInOneWindow(BrowseReader& reader, const testsupport::PacketBuilder& packet,
                                QSize size) {
  if (!reader.WriteBbs("DEMO", packet)) return nullptr;
  reader.Start();
  MainWindow* main = reader.Main();
  main->resize(size);
  main->show();
  main->CommandAction(MainCommand::OneWindowLayout)->trigger();
  return ShownOneWindowView(*main);
}

}  // namespace tavro
