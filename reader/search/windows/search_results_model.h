// The rows of the search window's result list: the hits in the order the
// search asked for, kept in it as batches arrive from the workers.
#pragma once

#include <QAbstractTableModel>
#include <map>
#include <string>
#include <vector>

#include "reader/files/control_file.h"
#include "reader/search/search_hit.h"
#include "reader/search/search_query.h"

namespace tavro {

class SearchResultsModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kBbs, kConference, kDate, kFrom, kSubject, kFound, kColumns };
  // The role of the found line's match: a QPoint (start, length) in
  // characters of the kFound column's text.
  static constexpr int kMatchRole = Qt::UserRole + 1;

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Empties the list for a new search in `order`; `bbses` gives each BBS
  // directory's id and conference names, in the BBS list's order.
  void Start(SearchOrder order, std::map<std::string, ControlInfo> bbses,
             std::vector<std::string> bbsOrder);
  // Puts each hit in its place.
  void Add(std::vector<SearchHit> hits);
  const SearchHit* Hit(int row) const;

 private:
  bool Before(const SearchHit& a, const SearchHit& b) const;

  SearchOrder order_ = SearchOrder::kNewestFirst;
  std::map<std::string, ControlInfo> bbses_;
  std::map<std::string, int> bbsRank_;
  std::vector<SearchHit> hits_;
};

}  // namespace tavro
