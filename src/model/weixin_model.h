#pragma once
// The model object the workers keep a reference to. It holds no data: settings live in
// LiveSettings and the files, state in the controller.

#include <QObject>

namespace korvane::model {

class WeixinModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

}  // namespace korvane::model
