-- A button of the older control set that asks the mini-game host to pay.
require 'Res/script/common/base/p_ui/btn'
local ui = base.ui
local wx = require 'base.wx'

ui.create(base.p_ui.btn({
    text = '测试支付',
    on_click = function()
        log.info('请求支付')
        wx.pay({
            amount = 10,
            success = function() log.info('支付成功') end,
            failed = function(err) log.warn('支付失败', err) end,
        })
    end,
}), 'btn')
