#include "reader/settings/windows/product_information_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "reader/settings/program_options.h"
#include "reader/widgets/command_buttons.h"
#include "reader/widgets/fonts.h"

namespace tavro {
namespace {

constexpr int kIconSize = 64;

QString Line(const char* label, const QString& value) {
  return QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
      .arg(QString::fromLatin1(label), value.toHtmlEscaped());
}

}  // namespace

ProductInformationDialog::ProductInformationDialog(QWidget* owner)
    : QDialog(owner), details_(new QLabel(this)) {
  setObjectName(QStringLiteral("productInformationDialog"));
  setWindowTitle(QStringLiteral("Product information"));
  setFont(FontFromNameSize("8.Helv").value_or(font()));

  auto* name = new QLabel(QStringLiteral("<b>tavro</b>, an offline reader for QWK mail"), this);
  name->setObjectName(QStringLiteral("nameLabel"));
  name->setAlignment(Qt::AlignCenter);
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("programIcon"));
  // The program's icon, which the main window carries.
  icon->setPixmap(windowIcon().pixmap(kIconSize, kIconSize));
  icon->setAlignment(Qt::AlignCenter);

  const QString profile = QFile::decodeName(QByteArray::fromStdString(Options().profilePath));
  const QString home = QDir::toNativeSeparators(QFileInfo(profile).absolutePath());
  details_->setObjectName(QStringLiteral("detailsLabel"));
  details_->setTextFormat(Qt::RichText);
  details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  details_->setText(QStringLiteral("<table cellspacing=\"4\">") +
                    Line("Version:", QStringLiteral(TAVRO_VERSION)) +
                    Line("Built:", QStringLiteral(__DATE__)) +
                    Line("Qt:", QString::fromLatin1(qVersion())) +
                    Line("Licence:", QStringLiteral("MIT (the LICENSE file beside the source)")) +
                    Line("Home:", home) + Line("Profile:", profile) + QStringLiteral("</table>"));

  QHBoxLayout* row = MakeButtonRow(this, {{&okButton_, "okButton", "OK"}});
  row->insertStretch(0, 1);
  row->addStretch(1);
  okButton_->setDefault(true);
  connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(name);
  layout->addWidget(icon);
  layout->addWidget(details_);
  layout->addLayout(row);
}

void RunProductInformationDialog(QWidget* owner) {
  ProductInformationDialog dialog(owner);
  dialog.exec();
}

}  // namespace tavro
