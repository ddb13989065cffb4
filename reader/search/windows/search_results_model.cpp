#include "reader/search/windows/search_results_model.h"

#include <QPoint>
#include <algorithm>

#include "reader/reading/message_display.h"
#include "reader/widgets/display_text.h"

namespace tavro {
namespace {

const char* const kHeaders[] = {"BBS", "Conference", "Date", "From", "Subject", "Found"};

QString Utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

}  // namespace

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(hits_.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation,
                                        int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
      section >= kColumns) {
    return {};
  }
  return QString::fromLatin1(kHeaders[section]);
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
  const SearchHit* hit = Hit(index.row());
  if (!hit) return {};
  if (role == kMatchRole && index.column() == kFound) {
    // Characters, as the view counts them, of the UTF-8 bytes' span.
    const int start = Utf8(hit->line.substr(0, hit->matchStart)).size();
    const int length = Utf8(hit->line.substr(hit->matchStart, hit->matchLength)).size();
    return QPoint(start, length);
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  switch (index.column()) {
    case kBbs: {
      const auto bbs = bbses_.find(hit->bbsDirectory);
      return Cp437Display(bbs == bbses_.end() ? hit->bbsDirectory : bbs->second.bbsId);
    }
    case kConference: {
      const auto bbs = bbses_.find(hit->bbsDirectory);
      const std::string label =
          bbs == bbses_.end() ? std::string() : ConferenceLabel(bbs->second, hit->conference);
      return label.empty() ? QString::number(hit->conference) : Cp437Display(label);
    }
    case kDate:
      return Utf8(hit->date + " " + hit->time);
    case kFrom:
      return Utf8(hit->from);
    case kSubject:
      return Utf8(hit->subject);
    case kFound:
      return Utf8(hit->line);
    default:
      return {};
  }
}

void SearchResultsModel::Start(SearchOrder order, std::map<std::string, ControlInfo> bbses,
                               std::vector<std::string> bbsOrder) {
  beginResetModel();
  order_ = order;
  bbses_ = std::move(bbses);
  bbsRank_.clear();
  for (std::size_t i = 0; i < bbsOrder.size(); ++i) bbsRank_[bbsOrder[i]] = static_cast<int>(i);
  hits_.clear();
  endResetModel();
}

bool SearchResultsModel::Before(const SearchHit& a, const SearchHit& b) const {
  const auto rank = [this](const SearchHit& h) {
    const auto found = bbsRank_.find(h.bbsDirectory);
    return found == bbsRank_.end() ? 0 : found->second;
  };
  if (order_ == SearchOrder::kNewestFirst && a.writtenOrder != b.writtenOrder) {
    return a.writtenOrder > b.writtenOrder;
  }
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb;
  return a.block < b.block;
}

void SearchResultsModel::Add(std::vector<SearchHit> hits) {
  const auto before = [this](const SearchHit& a, const SearchHit& b) { return Before(a, b); };
  std::sort(hits.begin(), hits.end(), before);
  // A batch comes from one BBS in file order: its hits mostly land
  // together, each inserted where it belongs.
  for (SearchHit& hit : hits) {
    const auto at = std::upper_bound(hits_.begin(), hits_.end(), hit, before);
    const int row = static_cast<int>(at - hits_.begin());
    beginInsertRows(QModelIndex(), row, row);
    hits_.insert(at, std::move(hit));
    endInsertRows();
  }
}

const SearchHit* SearchResultsModel::Hit(int row) const {
  return row >= 0 && static_cast<std::size_t>(row) < hits_.size() ? &hits_[row] : nullptr;
}

}  // namespace tavro
