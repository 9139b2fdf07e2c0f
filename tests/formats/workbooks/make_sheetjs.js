// Writes sheetjs.xlsx with ISO date cells (t="d") and formulas with cached values.
// Run from a folder where `npm install xlsx` was done: node make_sheetjs.js OUT_DIR
const XLSX = require('xlsx');
const path = require('path');
const ws = {
  '!ref': 'A1:E3',
  A1: { t: 's', v: '显示名称' }, B1: { t: 's', v: '时间' }, C1: { t: 's', v: '合计' }, D1: { t: 's', v: '已加' }, E1: { t: 's', v: '日' },
  A2: { t: 's', v: '张三' }, B2: { t: 'd', v: new Date(Date.UTC(2024, 2, 5, 14, 30, 0)) },
  C2: { t: 'n', v: 3, f: '1+2' }, D2: { t: 'b', v: true }, E2: { t: 'd', v: '2024-03-05' },
  A3: { t: 's', v: '李四' }, B3: { t: 'd', v: '2024-03-06T08:05:09.250Z' }, C3: { t: 's', v: '', f: 'A3&""' },
  D3: { t: 'b', v: false, f: 'FALSE()' }, E3: { t: 'e', v: 7, w: '#DIV/0!', f: '1/0' },
};
const wb = XLSX.utils.book_new();
XLSX.utils.book_append_sheet(wb, ws, '联系人');
XLSX.writeFile(wb, path.join(process.argv[2] || '.', 'sheetjs.xlsx'), { cellDates: true });
console.log('written');
