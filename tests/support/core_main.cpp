#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>

// Tests pin the Greek locale: decimal comma, dot for thousands, Greek collation.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
