#include "reader/browse/windows/conference_progress.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

#include "reader/browse/windows/user_icons.h"

namespace tavro {

ConferenceProgressDialog::ConferenceProgressDialog(const QString& bbsName, QWidget* owner)
    : QDialog(owner), line_(new QLabel(this)) {
  setObjectName(QStringLiteral("conferenceProgressDialog"));
  setWindowTitle(bbsName);
  setModal(false);
  auto* icon = new QLabel(this);
  const int size = style()->pixelMetric(QStyle::PM_LargeIconSize);
  icon->setPixmap(BuiltInIcon(kConferenceListIcon).pixmap(size, size));
  line_->setObjectName(QStringLiteral("conferenceField"));
  line_->setMinimumWidth(fontMetrics().averageCharWidth() * 24);
  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
  layout->addWidget(new QLabel(QStringLiteral("Parsing and inserting"), this), 0, 1);
  layout->addWidget(new QLabel(QStringLiteral("conferences. Please wait."), this), 1, 1);
  layout->addWidget(new QLabel(QStringLiteral("Now inserting conference:"), this), 2, 1);
  layout->addWidget(line_, 3, 1);
  setFixedSize(sizeHint());
}

void ConferenceProgressDialog::On(ConferenceInserting& message) {
  line_->setText(QStringLiteral("%1 - %2").arg(message.number).arg(message.name));
  line_->repaint();
}

}  // namespace tavro
