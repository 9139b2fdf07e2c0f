// Writes exceljs.xlsx: the cells the reader must read the same from every producer.
// Run from a folder where `npm install exceljs` was done: node make_exceljs.js OUT_DIR
const ExcelJS = require('exceljs');
const path = require('path');
const wb = new ExcelJS.Workbook();
const ws = wb.addWorksheet('联系人');
ws.addRow(['显示名称', '数量', '单价', '合计', '已加', '日期', '备注']);
ws.addRow(['张三', 2, 21, { formula: 'B2*C2', result: 42 }, true, new Date(Date.UTC(2024, 2, 5, 14, 30, 0)), '0042']);
ws.addRow(['李四', 3, 1.5, { sharedFormula: 'D2', result: 4.5 }, false, new Date(Date.UTC(2024, 2, 6)), '第一行\n第二行']);
ws.addRow(['王五', null, 2, { formula: 'A4&"先生"', result: '王五先生' }, { formula: 'TRUE()', result: true }, null, '']);
ws.addRow(['赵六', 4, 5, { formula: 'B5*C5' }]);
ws.getCell('D3').value = { sharedFormula: 'D2', result: 4.5 };
ws.getColumn(6).numFmt = 'yyyy-mm-dd hh:mm:ss';
wb.xlsx.writeFile(path.join(process.argv[2] || '.', 'exceljs.xlsx')).then(() => console.log('written'));
