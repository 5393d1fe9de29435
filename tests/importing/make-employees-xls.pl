#!/usr/bin/perl
# Writes employees.xls, the .xls fixture of tst_import (Debian package
# libspreadsheet-writeexcel-perl):  perl make-employees-xls.pl employees.xls
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my $book = Spreadsheet::WriteExcel->new($ARGV[0] // 'employees.xls') or die $!;
my $sheet = $book->add_worksheet('职员');
my $date = $book->add_format(num_format => 'yyyy-mm-dd');
my $text = $book->add_format(num_format => '@');

my @header = ('姓名', '性别', '身份证号', '档案号', '入职日期', 'DutyDeptId', '身高');
$sheet->write_string(0, $_, $header[$_]) for 0 .. $#header;

# A text identity number and archive number with a leading zero, a real date.
$sheet->write_string(1, 0, '李四');
$sheet->write_string(1, 1, '女');
$sheet->write_string(1, 2, '11010519491231002X', $text);
$sheet->write_string(1, 3, '000321', $text);
$sheet->write_date_time(1, 4, '2020-05-06T', $date);
$sheet->write_string(1, 5, '01', $text);
$sheet->write_number(1, 6, 165);

# A formatted row without any value between the two employees.
$sheet->write_blank(2, $_, $text) for 0 .. 6;

# An identity number typed as a number (its last digits are gone) and a
# date typed as text.
$sheet->write_string(3, 0, '王五');
$sheet->write_number(3, 2, 440304198506154569);
$sheet->write_number(3, 3, 456);
$sheet->write_string(3, 4, '2021/7/1');
$sheet->write_string(3, 5, '01', $text);

$book->add_worksheet('备注')->write_string(0, 0, '说明');
$book->close() or die $!;
